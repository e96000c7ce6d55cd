#!/usr/bin/env bash
# `cmake --install` puts the program, its icons and its menu entry in their
# standard places under the prefix.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

fail() { echo "FAIL: $*"; exit 1; }
[ -x "$prefix/bin/orbitrak" ] || fail "bin/orbitrak missing or not executable"
desktop="$prefix/share/applications/orbitrak.desktop"
[ -f "$desktop" ] || fail "share/applications/orbitrak.desktop missing"
grep -qx 'Type=Application' "$desktop" || fail "desktop entry: no Type=Application"
grep -qx 'Exec=orbitrak' "$desktop" || fail "desktop entry: Exec is not the installed program"
grep -qx 'Icon=orbitrak' "$desktop" || fail "desktop entry: Icon is not the installed icon's name"
svg="$prefix/share/icons/hicolor/scalable/apps/orbitrak.svg"
png="$prefix/share/icons/hicolor/32x32/apps/orbitrak.png"
[ -f "$svg" ] || fail "scalable icon missing"
grep -q '<svg' "$svg" || fail "scalable icon is not an SVG"
[ -f "$png" ] || fail "32x32 icon missing"
# PNG signature, then the IHDR width and height, 32 each.
[ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "32x32 icon is not a PNG"
[ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" = "0000002000000020" ] || fail "icon is not 32 x 32"
# Colour type 3: a palette of at most 256 colours.
[ "$(od -An -tx1 -j25 -N1 "$png" | tr -d ' \n')" = "03" ] || fail "32x32 icon is not a 256-colour image"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
# The INDI driver and the description KStars lists it by, under Telescopes.
if [ -f "$build/indi/indi_orbitrak_telescope" ]; then
  [ -x "$prefix/bin/indi_orbitrak_telescope" ] || fail "bin/indi_orbitrak_telescope missing"
  xml="$prefix/share/indi/indi_orbitrak.xml"
  [ -f "$xml" ] || fail "share/indi/indi_orbitrak.xml missing"
  grep -q '<devGroup group="Telescopes">' "$xml" || fail "the driver is not listed under Telescopes"
  grep -q '<driver name="ORBITRAK">indi_orbitrak_telescope</driver>' "$xml" || fail "the description names another driver"
fi
echo "1 passed, 0 failed"
