#!/usr/bin/env bash
# Started where no window can be shown, the program says in Polish that it
# needs a display and exits with status 1: no abort, no English of Qt's, no
# file touched. Own ports and socket, should a display be there after all.
set -u
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# case NAME ENVIRONMENT...: the program with the environment's variables set
case_of() {
  local name="$1"
  shift
  env "$@" timeout 60 "$program" --lx200-port 0 --stellarium-port 0 --control-socket "$work/run/ctl.sock" \
    >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$name: status $status, expected 1"
  grep -q '^orbitrak: okno programu potrzebuje ekranu' "$work/$name.err" || fail "$name: no Polish message"
  grep -v -e '^orbitrak: okno programu' -e '^Uruchom program' "$work/$name.err" | grep -q . &&
    fail "$name: more than the Polish message (Qt's own words?)"
  [ -s "$work/$name.out" ] && fail "$name: wrote on stdout"
  [ "$failed" -eq 0 ] || cat "$work/$name.err"
}

# No display named at all, X11 by default or asked for.
case_of unset
case_of xcb QT_QPA_PLATFORM=xcb
case_of wayland_or_xcb "QT_QPA_PLATFORM=wayland;xcb"
grep -q 'DISPLAY i WAYLAND_DISPLAY' "$work/unset.err" || fail "unset: the variables not named"

# A display named whose server is not there, and a platform Qt does not
# have: Qt's attempt fails inside QApplication.
dead=""
for n in 97 98 99 197 297; do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    dead=":$n"
    break
  fi
done
if [ -n "$dead" ]; then
  case_of dead_display DISPLAY="$dead"
  grep -q "DISPLAY=$dead" "$work/dead_display.err" || fail "dead_display: the display not named"
fi
case_of no_such_platform QT_QPA_PLATFORM=no-such-platform

[ -e "$work/data" ] && fail "the data folder was touched"
[ "$failed" -eq 0 ] && echo "all display cases passed"
exit "$failed"
