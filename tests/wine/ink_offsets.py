#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Where the words of a printed page stand against those of a reference page,
measured by their ink.

    ink_offsets.py REFERENCE.pdf PRINTED.pdf TOLERANCE_MM

Two PDFs of one page from different makers (the program's own saved page, and
what cups-pdf's Ghostscript made of the PostScript Wine's printer driver wrote)
give each word a box of a different height: pdftotext takes it from each font's
ascent and descent, which the two makers write differently. So the words'
boxes are taken from the reference only, and in each box, widened a little to
the left and right, the ink's extent on both pages rendered is compared: its left, right, top and
bottom edges are where the glyphs stand on paper, whoever wrote the PDF.

Prints one line per word standing further off than TOLERANCE_MM, then a
summary line (worst offset, mean shift in x and y); exits 1 if any word does.
Needs pdftotext and pdftoppm (poppler-utils).
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

DPI = 600
MM_PER_INCH = 25.4
PT_PER_INCH = 72.0
# How far left and right of a word's box its ink is looked for: more than any
# offset the tolerance allows, less than the space between two words of a line.
# Up and down the box is enough (it spans the font's ascent and descent), and
# reaching further would take in the ink of the line above.
SEARCH_MM = 0.45
# A pixel darker than this is ink.
INK_BELOW = 128

WORD = re.compile(
    r'<word xMin="([^"]*)" yMin="([^"]*)" xMax="([^"]*)" yMax="([^"]*)">(.*?)</word>')


def words(pdf):
    text = subprocess.run(["pdftotext", "-bbox", str(pdf), "-"], check=True,
                          capture_output=True, text=True).stdout
    return [(m.group(5), *(float(m.group(i)) for i in range(1, 5)))
            for m in WORD.finditer(text)]


def render(pdf, folder, name):
    """The page as a grey map: width, height, the bytes of its rows."""
    root = Path(folder) / name
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-singlefile", str(pdf), str(root)],
                   check=True)
    data = (root.with_suffix(".pgm")).read_bytes()
    # P5, width, height, maximum, each after white space, then the pixels.
    fields = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height = int(fields.group(1)), int(fields.group(2))
    return width, height, data[fields.end():]


INK = bytes(1 if value < INK_BELOW else 0 for value in range(256))


def ink_box(page, left, top, right, bottom):
    """The ink's extent inside the box (pixels), or None where there is none."""
    width, height, pixels = page
    left, top = max(0, left), max(0, top)
    right, bottom = min(width, right), min(height, bottom)
    x0 = y0 = None
    x1 = y1 = None
    for y in range(top, bottom):
        row = pixels[y * width + left:y * width + right].translate(INK)
        first = row.find(1)
        if first < 0:
            continue
        last = row.rfind(1)
        x0 = first if x0 is None else min(x0, first)
        x1 = last if x1 is None else max(x1, last)
        if y0 is None:
            y0 = y
        y1 = y
    if x0 is None:
        return None
    return left + x0, y0, left + x1 + 1, y1 + 1


def main():
    reference_pdf, printed_pdf, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3])
    px_per_pt = DPI / PT_PER_INCH
    mm_per_px = MM_PER_INCH / DPI
    search = round(SEARCH_MM / mm_per_px)
    with tempfile.TemporaryDirectory() as folder:
        reference = render(reference_pdf, folder, "reference")
        printed = render(printed_pdf, folder, "printed")
    if reference[:2] != printed[:2]:
        print(f"the pages differ in size: {reference[0]}x{reference[1]} and "
              f"{printed[0]}x{printed[1]} px at {DPI} dpi")
        return 1
    worst = 0.0
    shift_x = shift_y = 0.0
    bad = 0
    boxes = words(reference_pdf)
    for text, x_min, y_min, x_max, y_max in boxes:
        box = (int(x_min * px_per_pt) - search, int(y_min * px_per_pt),
               int(x_max * px_per_pt + 1) + search, int(y_max * px_per_pt + 1))
        want = ink_box(reference, *box)
        got = ink_box(printed, *box)
        if want is None:
            continue
        if got is None:
            print(f'"{text}": no ink where it stands on the reference')
            bad += 1
            worst = max(worst, float("inf"))
            continue
        offsets = [(g - w) * mm_per_px for g, w in zip(got, want)]
        far = max(abs(o) for o in offsets)
        worst = max(worst, far)
        shift_x += (offsets[0] + offsets[2]) / 2
        shift_y += (offsets[1] + offsets[3]) / 2
        if far > tolerance:
            print(f'"{text}" stands {far:.3f} mm off (left {offsets[0]:+.3f}, top {offsets[1]:+.3f}, '
                  f'right {offsets[2]:+.3f}, bottom {offsets[3]:+.3f} mm)')
            bad += 1
    count = len(boxes)
    print(f"worst offset {worst:.3f} mm over {count} words by their ink at {DPI} dpi, "
          f"mean shift {shift_x / max(count, 1):+.3f} mm x, {shift_y / max(count, 1):+.3f} mm y",
          file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
