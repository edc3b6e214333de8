#!/usr/bin/env bash
# Installs the build into a throw-away prefix and runs the installed program from
# another folder: it must find its sprites, fonts and sounds under share/vextaris,
# and the desktop entry and the icon must be where desktops look for them.
# Arguments: the build folder, cmake, the project's version.
set -euo pipefail
build="$1"
cmake="$2"
version="$3"

tmp="$(mktemp -d /tmp/vextaris-install-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; exit 1; }

# The game and its data, nothing else.
[[ "$(cd "$prefix" && find bin -mindepth 1)" == "bin/vextaris" ]] ||
  fail "bin/ holds more than the game: $(cd "$prefix" && find bin -mindepth 1 | tr '\n' ' ')"
[[ "$(cd "$prefix/share" && ls | tr '\n' ' ')" == "applications icons vextaris " ]] ||
  fail "unexpected folders in share/: $(ls "$prefix/share" | tr '\n' ' ')"
assets="$prefix/share/vextaris/assets"
diff <(cd "$build/assets" && find . | sort) <(cd "$assets" && find . | sort) ||
  fail "the installed assets differ from the build's"
for f in fonts/press-start-2p-latin.ttf fonts/press-start-2p-OFL.txt fonts/vt323-latin.ttf \
         fonts/vt323-OFL.txt sprites/player.png favicon.png; do
  [[ -s "$assets/$f" ]] || fail "missing $f"
done
(($(find "$assets/audio" -name '*.wav' -size +1k | wc -l) >= 8)) || fail "the sounds are missing"

desktop="$prefix/share/applications/vextaris.desktop"
[[ -f "$desktop" ]] || fail "no desktop entry"
for line in "Name=Vextaris KORVANE" "Exec=vextaris" "Icon=vextaris" "Categories=Game;ArcadeGame;" "Type=Application"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks '$line'"
done
grep -q '^Comment=.*[a-z]' "$desktop" || fail "desktop entry has no comment"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi

# A 64x64 PNG: the signature, then the IHDR chunk's width and height.
icon="$prefix/share/icons/hicolor/64x64/apps/vextaris.png"
[[ -f "$icon" ]] || fail "no icon"
[[ "$(od -An -tx1 -N24 "$icon" | tr -d ' \n')" == 89504e470d0a1a0a0000000d49484452000000400000004* ]] ||
  fail "the icon is not a 64x64 PNG"

cd /
env -u APPDIR "$prefix/bin/vextaris" --version >"$tmp/version.txt" || fail "--version failed"
[[ "$(cat "$tmp/version.txt")" == "Vextaris KORVANE $version" ]] || fail "--version printed: $(cat "$tmp/version.txt")"

# The README's install: --strip leaves the debugging information behind (it is
# most of the program's size), and what remains still runs.
"$cmake" --install "$build" --prefix "$tmp/stripped" --strip >"$tmp/strip.log" 2>&1 || { cat "$tmp/strip.log"; exit 1; }
if readelf -S "$tmp/stripped/bin/vextaris" | grep -q '\.debug_'; then fail "--strip left debugging sections in the program"; fi
env -u APPDIR "$tmp/stripped/bin/vextaris" --version >/dev/null || fail "the stripped program does not run"

run_selftest() {
  mkdir -p "$tmp/data"
  env -u APPDIR SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VEXTARIS_DATA_DIR="$tmp/data" "$1" --selftest
}
out="$(run_selftest "$prefix/bin/vextaris" 2>"$tmp/selftest.err")" || { cat "$tmp/selftest.err"; fail "--selftest failed"; }
[[ "$out" == "OK" ]] || fail "--selftest printed: $out"

# The same program without its share/ beside it has nothing to draw with: this is
# what makes the run above a run on the installed assets.
mkdir -p "$tmp/lone/bin"
cp "$prefix/bin/vextaris" "$tmp/lone/bin/"
if run_selftest "$tmp/lone/bin/vextaris" >/dev/null 2>&1; then fail "--selftest passed without any assets"; fi
echo "installed layout and program OK"
