#!/usr/bin/env bash
# Writes the colour dialog's hue and saturation field, 198 x 221 pixels, as the resource library's
# JPEG "Pic\Dialogs\ColorField.jpg": hue across from red at the left edge through yellow, green,
# cyan, blue and magenta back to red at the right edge, saturation from full in the top row to
# white in the bottom row, all at full brightness. The dialog reads the colours back from the
# picture itself, so its exact pixels matter to no one; run it again only to change the picture.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/library/Core/Pic/Dialogs/ColorField.jpg
mkdir -p "$(dirname "$out")"
python3 - <<'PY' | cjpeg -quality 95 -optimize > "$out"
import sys
W, H = 198, 221
rows = []
for y in range(H):
    s = 1 - y / (H - 1)
    row = bytearray()
    for x in range(W):
        h = 6 * x / (W - 1)  # 0..6 sectors of the colour circle
        i = int(h) % 6
        f = h - int(h)
        # Full brightness: one channel 1, one falling or rising, one 0.
        r, g, b = [(1, f, 0), (1 - f, 1, 0), (0, 1, f), (0, 1 - f, 1), (f, 0, 1), (1, 0, 1 - f)][i]
        row += bytes(round(255 * (1 - s + s * c)) for c in (r, g, b))
    rows.append(bytes(row))
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (W, H) + b"".join(rows))
PY
echo "$out"
