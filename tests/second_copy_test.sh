#!/usr/bin/env bash
# A second copy of the program on the same data folder says that the program
# is already running, and where, and exits with status 1 before it touches
# any file; the lock of a copy that was killed is taken over by the next one.
# Runs the real executable on the offscreen platform in a scratch folder.
set -u
program="$1"
work="$(mktemp -d)"
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
lock="$work/data/orbitrak/orbitrak.lock"

start_first() {
  "$program" >"$work/first.txt" 2>&1 &
  first=$!
  for _ in $(seq 1 50); do
    [ -e "$lock" ] && [ -e "$work/data/orbitrak/tel.dat" ] && return 0
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
  done
  echo "the first copy took no lock:"; cat "$work/first.txt"; exit 1
}

# Every file of both folders with its bytes and time of change.
listing() { find "$work/data" "$work/config" -type f -exec stat -c '%n %s %Y %Z' {} \; -exec md5sum {} \; | sort; }

start_first
sleep 1.5  # the first copy's first save settles
before="$(listing)"
timeout 10 "$program" >"$work/second.txt" 2>&1
status=$?
if [ "$status" -ne 1 ]; then echo "second copy: exit status $status, want 1"; cat "$work/second.txt"; exit 1; fi
grep -q "program już działa" "$work/second.txt" || { echo "no message:"; cat "$work/second.txt"; exit 1; }
grep -q "$work/data/orbitrak" "$work/second.txt" || { echo "the message does not say where:"; cat "$work/second.txt"; exit 1; }
grep -q "PID $first" "$work/second.txt" || { echo "the message does not name the first copy:"; cat "$work/second.txt"; exit 1; }
if [ "$(listing)" != "$before" ]; then echo "the second copy touched files:"; diff <(echo "$before") <(listing); exit 1; fi
kill -0 "$first" 2>/dev/null || { echo "the first copy ended"; exit 1; }
echo "second copy: exit status 1, files untouched"

# Killed: its lock stays behind, and the next start takes it over.
kill -9 "$first"; wait "$first" 2>/dev/null
[ -e "$lock" ] || { echo "no stale lock left to take over"; exit 1; }
"$program" >"$work/third.txt" 2>&1 &
third=$!
sleep 1.5
kill -0 "$third" 2>/dev/null || { echo "a stale lock stopped the start:"; cat "$work/third.txt"; exit 1; }
kill -TERM "$third"; wait "$third"
status=$?
[ "$status" -eq 0 ] || { echo "after taking over: exit status $status"; exit 1; }
echo "stale lock taken over"
