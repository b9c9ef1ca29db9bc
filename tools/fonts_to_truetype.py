#!/usr/bin/env python3
"""Turns the WOFF/WOFF2 subsets of one typeface into a single TrueType file.

The font packages ship a face only as per-script web subsets; the editor wants one
TrueType file per face, so the subsets are decompressed and merged into one font.
The output is deterministic: the same inputs give the same bytes.

    fonts_to_truetype.py OUTPUT.ttf SUBSET.woff2 [SUBSET.woff2 ...]
"""

import io
import sys

from fontTools.merge import Merger, Options
from fontTools.ttLib import TTFont


def as_sfnt(path):
    """The subset decompressed to plain sfnt bytes (WOFF2 needs the brotli module)."""
    font = TTFont(path, recalcTimestamp=False)
    font.flavor = None
    data = io.BytesIO()
    font.save(data)
    data.seek(0)
    return data, font["head"].modified


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    output, inputs = argv[1], argv[2:]

    subsets, stamps = [], []
    for path in inputs:
        data, stamp = as_sfnt(path)
        subsets.append(data)
        stamps.append(stamp)

    merged = Merger(Options()).merge(subsets)
    if "glyf" not in merged or "cmap" not in merged:
        sys.stderr.write("%s: the merged font has no TrueType outlines\n" % output)
        return 1

    # Keep the sources' own date so a rebuild writes the same bytes.
    merged.recalcTimestamp = False
    merged["head"].modified = max(stamps)
    merged["head"].created = max(stamps)
    merged.save(output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
