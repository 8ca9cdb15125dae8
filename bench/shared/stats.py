"""The few statistics the report gives: medians, quartiles, and a bootstrap interval of a median."""
import random
import statistics

BOOTSTRAP_RESAMPLES = 4000


def median_min_max(values):
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def ratio(a, b):
    if a is None or b is None or b == 0:
        return None
    return a / b


def quartiles(values):
    """(first quartile, median, third quartile); the median alone from fewer than two values."""
    if len(values) < 2:
        m = statistics.median(values)
        return m, m, m
    q1, q2, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return q1, q2, q3


def bootstrap_median(groups, level=0.95, resamples=BOOTSTRAP_RESAMPLES, seed=1):
    """A percentile bootstrap interval of the median of all values in `groups` (a list of lists),
    resampling whole groups: values measured together (the pairs of one round) are not independent
    of each other, so they are drawn together. Seeded, so one run's figures are reproducible."""
    groups = [g for g in groups if g]
    if not groups:
        return None
    rng = random.Random(seed)
    medians = []
    for _ in range(resamples):
        drawn = [v for _ in groups for v in rng.choice(groups)]
        medians.append(statistics.median(drawn))
    medians.sort()
    tail = (1 - level) / 2
    return medians[int(tail * resamples)], medians[min(resamples - 1, int((1 - tail) * resamples))]
