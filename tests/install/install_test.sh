#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed game headless from a folder
# of its own: it must find its installed assets, and the desktop entry and icon must be in place.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/trickstep share/trickstep/assets/Settings/Scenes.json share/applications/trickstep.desktop \
            share/icons/hicolor/64x64/apps/trickstep.png; do
  [ -e "$prefix/$file" ] || { echo "install_test: $file was not installed"; exit 1; }
done
grep -q '^Exec=trickstep$' "$prefix/share/applications/trickstep.desktop"
head -c 8 "$prefix/share/icons/hicolor/64x64/apps/trickstep.png" | grep -q PNG
mkdir "$prefix/run"
cd "$prefix/run"
env -u TRICKSTEP_ASSETS "$prefix/bin/trickstep" --headless --frames 120 --data-dir "$prefix/run" \
  --screenshot "$prefix/run/shot.png"
[ -s "$prefix/run/shot.png" ] || { echo "install_test: the installed game wrote no screenshot"; exit 1; }
