#!/usr/bin/env bash
# Renders the icon's PNGs from its SVG; run after editing packaging/quorvel.svg and commit them all:
# the desktop's 64 px, and the page's 192 and 512 px for its manifest, with a "maskable" 512 px whose
# board sits inside the middle 80 % on a full background, as launchers that crop icons to a shape need.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
svg=packaging/quorvel.svg
icons=web/public/icons
mkdir -p "$icons"
rsvg-convert -w 64 -h 64 "$svg" -o packaging/quorvel.png
rsvg-convert -w 192 -h 192 "$svg" -o "$icons/quorvel-192.png"
rsvg-convert -w 512 -h 512 "$svg" -o "$icons/quorvel-512.png"

# The drawing without its <svg> element, shrunk into the safe zone over the board's own green.
inner=$(sed -e '1,/<svg /d' -e '/<\/svg>/d' "$svg")
rsvg-convert -w 512 -h 512 -o "$icons/quorvel-maskable-512.png" <<MASKABLE
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect width="64" height="64" fill="#1f6f43"/>
  <g transform="translate(12.8 12.8) scale(0.6)">
$inner
  </g>
</svg>
MASKABLE
