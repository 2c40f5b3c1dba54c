#!/usr/bin/env bash
# Renders the 64 px PNG of the icon from its SVG; run after editing packaging/quorvel.svg and commit both.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
rsvg-convert -w 64 -h 64 packaging/quorvel.svg -o packaging/quorvel.png
