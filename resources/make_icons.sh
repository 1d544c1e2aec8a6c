#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the scalable icon zorvel.svg into the larger hicolor pictures and puts
# them, with the 16 and 32 px pictures that make_pictures.py draws pixel by
# pixel, into the Windows icon zorvel.ico. The results are committed; run this
# again after changing zorvel.svg or the small pictures.
#
# Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
set -eu
cd "$(dirname "$0")"
for size in 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" zorvel.svg --output "zorvel-$size.png"
done
# Windows shows 256 px icons only from PNG-compressed images (-r); the small
# ones stay 32-bit bitmaps with a mask, which every Windows version reads.
icotool --create --output zorvel.ico \
    zorvel-16.png zorvel-32.png zorvel-48.png --raw=zorvel-256.png
