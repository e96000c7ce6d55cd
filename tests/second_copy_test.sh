#!/usr/bin/env bash
# A second copy of the program on the same data folder says that the program
# is already running, and where, and exits with status 1 before it touches
# any file; the lock of a copy that was killed is taken over by the next one,
# and so is whatever else lies at the lock's path with no program holding it.
# Runs the real executable on the offscreen platform in a scratch folder.
set -u
program="$1"
work="$(mktemp -d)"
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
lock="$work/data/orbitrak/orbitrak.lock"
# Never the default ports, which a running program of the user's may hold.
quiet=(--lx200-port 0 --stellarium-port 0)

start_first() {
  "$program" "${quiet[@]}" >"$work/first.txt" 2>&1 &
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
timeout 10 "$program" "${quiet[@]}" >"$work/second.txt" 2>&1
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
"$program" "${quiet[@]}" >"$work/third.txt" 2>&1 &
third=$!
sleep 1.5
kill -0 "$third" 2>/dev/null || { echo "a stale lock stopped the start:"; cat "$work/third.txt"; exit 1; }
kill -TERM "$third"; wait "$third"
status=$?
[ "$status" -eq 0 ] || { echo "after taking over: exit status $status"; exit 1; }
echo "stale lock taken over"

# The lock file names the program that holds it, once it runs.
holds_lock() { [ -f "$lock" ] && [ ! -L "$lock" ] && [ "$(head -n 1 "$lock" 2>/dev/null | tr -d '\000')" = "$1" ]; }

# Stale things at the lock's path: each start takes the path over at once.
# PID 1 is alive but holds no lock; a FIFO would block a plain open() for
# ever, /dev/zero would never end a read.
for kind in empty garbage live-pid-other-host folder dangling-link fifo link-to-dev-zero helper-file; do
  rm -rf "$lock" "$lock".*
  case "$kind" in
    empty) : >"$lock" ;;
    garbage) printf 'x\001\377\000zz' >"$lock" ;;
    live-pid-other-host) printf '1\norbitrak\ninny-komputer\n' >"$lock" ;;
    folder) mkdir "$lock" && : >"$lock/plik" ;;
    dangling-link) ln -s "$work/nowhere" "$lock" ;;
    fifo) mkfifo "$lock" ;;
    link-to-dev-zero) ln -s /dev/zero "$lock" ;;
    helper-file) printf '99999999\norbitrak\nkomputer\n' >"$lock" && : >"$lock.rmlock" ;;
  esac
  "$program" "${quiet[@]}" >"$work/stale.txt" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    holds_lock "$pid" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  holds_lock "$pid" || { echo "$kind: the start did not take the lock over:"; cat "$work/stale.txt"; kill -9 "$pid"; exit 1; }
  if [ "$kind" = folder ] && [ ! -f "$lock.bad/plik" ]; then echo "folder: its contents were not kept"; exit 1; fi
  kill -TERM "$pid"; wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || { echo "$kind: exit status $status"; cat "$work/stale.txt"; exit 1; }
  echo "$kind at the lock's path: taken over"
done
