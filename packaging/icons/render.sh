#!/usr/bin/env bash
# Renders the committed PNG, .ico and .icns icons from the SVG. Run it after editing
# the SVG; the build only copies the results, so it needs none of these tools.
# Needs: librsvg2-bin (rsvg-convert), imagemagick (convert), icnsutils (png2icns).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
id=io.github.lirvanto.Lirvanto
svg="$here/$id.svg"

for size in 16 24 32 48 64 128 256 512; do
    mkdir -p "$here/hicolor/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$here/hicolor/${size}x${size}/$id.png"
done

# Windows wants one .ico holding the small sizes and 256; macOS one .icns.
convert "$here"/hicolor/{16x16,24x24,32x32,48x48,64x64,256x256}/"$id.png" "$here/../windows/lirvanto.ico"
png2icns "$here/../macos/lirvanto.icns" "$here"/hicolor/{16x16,32x32,128x128,256x256,512x512}/"$id.png" >/dev/null
