#!/usr/bin/env bash
# The command line without a display: help and the version in Polish with
# status 0, a bad option or a stray word named on stderr with status 2, never
# an abort.
set -u
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_DATA_HOME="$work/data"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# run NAME EXPECTED-STATUS ARGS...: output in $work/NAME.out, $work/NAME.err
run() {
  local name="$1" expected="$2"
  shift 2
  "$program" "$@" >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    fail "$name: status $status, expected $expected"
    cat "$work/$name.out" "$work/$name.err"
  fi
}

run help 0 --help
grep -q '^Sposób użycia: ' "$work/help.out" || fail "help: no Polish usage line"
grep -q '^Opcje:' "$work/help.out" || fail "help: no Polish options heading"
grep -q -- '--version' "$work/help.out" || fail "help: --version not named"
grep -q -e 'Usage:' -e 'Options:' -e 'Displays' "$work/help.out" && fail "help: English left"

run version 0 --version
[ "$(cat "$work/version.out")" = "ORBITRAK 5.01" ] || fail "version: \"$(cat "$work/version.out")\""

run unknown 2 --bogus
grep -q 'orbitrak: Nieznana opcja' "$work/unknown.err" || fail "unknown: $(cat "$work/unknown.err")"

run no_value 2 --lx200-port
grep -q -- 'orbitrak: .*--lx200-port' "$work/no_value.err" || fail "no_value: $(cat "$work/no_value.err")"

run bad_port 2 --stellarium-port 70000
grep -q 'nie jest numerem portu' "$work/bad_port.err" || fail "bad_port: $(cat "$work/bad_port.err")"

run bad_address 2 --listen observatory
grep -q 'nie jest adresem IP' "$work/bad_address.err" || fail "bad_address: $(cat "$work/bad_address.err")"

# A word that is no option is refused, not ignored.
run stray 2 observatory
grep -q 'orbitrak: Nieoczekiwany argument „observatory”' "$work/stray.err" || fail "stray: $(cat "$work/stray.err")"
run stray_after_option 2 --lx200-port 0 4031
grep -q 'Nieoczekiwany argument „4031”' "$work/stray_after_option.err" ||
  fail "stray_after_option: $(cat "$work/stray_after_option.err")"

# The simulated mount's errors of both mount kinds at once.
run both_mount_kinds 2 --sim-errors MA=3600,AN=1800,AW=60
grep -q -- 'orbitrak: --sim-errors: błędy montażu paralaktycznego (MA) i azymutalnego (AN, AW) razem' \
  "$work/both_mount_kinds.err" || fail "both_mount_kinds: $(cat "$work/both_mount_kinds.err")"

# Nothing was written: the program ended before it reached its files.
[ -e "$work/data" ] && fail "the data folder was touched"
[ "$failed" -eq 0 ] && echo "all option cases passed"
exit "$failed"
