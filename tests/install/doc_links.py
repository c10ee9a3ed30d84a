#!/usr/bin/env python3
"""Every link of the README and of docs/*.md that leads inside the repository
leads somewhere: its file exists, and its anchor (#...) is a heading of that
file, named the way GitHub names headings (lower case, punctuation dropped,
blanks become hyphens, a repeated name gets -1, -2...).

Usage: doc_links.py SOURCE_DIR. Exit code 0 when every link leads somewhere."""
import glob
import os
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def anchors(path):
    names, seen, fenced = set(), {}, False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                fenced = not fenced
            m = None if fenced else HEADING.match(line)
            if not m:
                continue
            slug = re.sub(r"[^\w\- ]", "", m.group(1).strip().lower()).replace(" ", "-")
            n = seen.get(slug, 0)
            seen[slug] = n + 1
            names.add(slug if n == 0 else "%s-%d" % (slug, n))
    return names


def links(path):
    fenced = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("```"):
                fenced = not fenced
            if not fenced:
                for target in LINK.findall(line):
                    yield number, target


def main():
    source = sys.argv[1]
    documents = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    failed = False
    for document in documents:
        for number, target in links(document):
            if re.match(r"[a-z]+:", target):
                continue  # a web address or mail: not this repository's
            file_part, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(document), file_part)) if file_part else document
            where = "%s:%d: %s" % (os.path.relpath(document, source), number, target)
            if not os.path.exists(linked):
                print("FAIL %s: no file %s" % (where, os.path.relpath(linked, source)))
                failed = True
            elif anchor and (not linked.endswith(".md") or anchor not in anchors(linked)):
                print("FAIL %s: no heading #%s there" % (where, anchor))
                failed = True
    if not failed:
        print("ok every link of %d documents leads somewhere" % len(documents))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
