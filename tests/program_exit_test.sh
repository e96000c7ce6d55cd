#!/usr/bin/env bash
# The program ends with status 0 on SIGTERM and on SIGINT, as on closing its
# window. Runs the real executable on the offscreen platform in a scratch folder.
set -u
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# The program's data and config folders, away from the home folder.
export XDG_DATA_HOME="$work/data"
export XDG_CONFIG_HOME="$work/config"
for sig in TERM INT HUP; do
  QT_QPA_PLATFORM=offscreen "$program" >"$work/out.txt" 2>&1 &
  pid=$!
  sleep 1.5
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "program died before SIG$sig:"; cat "$work/out.txt"; exit 1
  fi
  kill -s "$sig" "$pid"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "program still running 5 s after SIG$sig"; kill -9 "$pid"; exit 1
  fi
  wait "$pid"
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "SIG$sig: exit status $status"; cat "$work/out.txt"; exit 1
  fi
  echo "SIG$sig: exit status 0"
done
