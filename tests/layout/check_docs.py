"""The README and the docs/ pages: every relative link leads to a file of the repository, and every
#anchor to a heading of the page it names (as GitHub makes anchors of headings). Prints each link
that leads nowhere; exits 1 if there is one."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGES = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]

LINK = re.compile(r"\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$", re.M)
FENCE = re.compile(r"^```.*?^```", re.M | re.S)


def anchors(page):
    """The anchors of a page's headings: lower case, punctuation dropped, spaces made hyphens, and a
    number after a heading met again."""
    seen = {}
    for title in HEADING.findall(FENCE.sub("", page.read_text())):
        slug = re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        yield slug if count == 0 else f"{slug}-{count}"


def problems():
    for page in PAGES:
        text = FENCE.sub("", page.read_text())
        for target in LINK.findall(text):
            if re.match(r"[a-z]+:", target):
                continue  # a web address: not ours to check here
            path, _, anchor = target.partition("#")
            file = (page.parent / path).resolve() if path else page
            name = page.relative_to(ROOT)
            if not file.is_file():
                yield f"{name}: ({target}): no such file"
            elif anchor and file.suffix == ".md" and anchor not in set(anchors(file)):
                yield f"{name}: ({target}): {file.relative_to(ROOT)} has no heading #{anchor}"


def main():
    found = list(problems())
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
