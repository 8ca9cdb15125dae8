"""What the kernel counts for a process: its private memory, its CPU time, its context switches."""
import ctypes
import os
import pathlib
import time

_libc = ctypes.CDLL(None, use_errno=True)
_libc.clock_getcpuclockid.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def rss_anon_kib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("RssAnon:"):
            return int(line.split()[1])
    return None


def cpu_ns(pid):
    """The CPU time of a whole process, every thread it has had, user and system: the utime +
    stime of /proc/PID/stat, read from the process's CPU clock at nanosecond resolution (stat
    rounds each to a 10 ms tick, too coarse for a window of a few seconds). None once it is gone."""
    clock = ctypes.c_int()
    if _libc.clock_getcpuclockid(pid, ctypes.byref(clock)) != 0:
        return None
    try:
        return time.clock_gettime_ns(clock.value)
    except OSError:
        return None


def stat_cpu_ms(pid):
    """utime + stime from /proc/PID/stat, in ms (10 ms steps)."""
    try:
        fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) * 1000 / TICKS_PER_SECOND


def switches(pid):
    """Voluntary and involuntary context switches of the threads a process has now."""
    total = 0
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return 0
    for tid in tids:
        try:
            for line in pathlib.Path(f"/proc/{pid}/task/{tid}/status").read_text().splitlines():
                if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total


def counters(pids):
    """(CPU ns, context switches) summed over `pids`."""
    cpu = sw = 0
    for pid in pids:
        cpu += cpu_ns(pid) or 0
        sw += switches(pid)
    return cpu, sw


def session_wine_pids(prefix):
    """Every process of one Wine prefix (services, explorer, the keeper, the programs)."""
    wanted = b"WINEPREFIX=" + str(prefix).encode() + b"\0"
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if wanted in pathlib.Path(f"/proc/{entry}/environ").read_bytes():
                    pids.append(int(entry))
            except OSError:
                pass
    return pids
