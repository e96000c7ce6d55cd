#!/usr/bin/env bash
# The program ends with status 0 on SIGTERM and on SIGINT, as on closing its
# window, and soon: well under half a second from SIGTERM with nothing to
# save, at most the two seconds a last reply may take with a client
# connected. Runs the real executable on the offscreen platform in a scratch
# folder.
set -u
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# The program's data and config folders, away from the home folder.
export XDG_DATA_HOME="$work/data"
export XDG_CONFIG_HOME="$work/config"
# Never the default ports, which a running program of the user's may hold.
for sig in TERM INT HUP; do
  QT_QPA_PLATFORM=offscreen "$program" --lx200-port 0 --stellarium-port 0 >"$work/out.txt" 2>&1 &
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

# Milliseconds from SIGTERM to the end of the program, started with the
# arguments given; with CLIENT_PORT set, an LX200 client is connected there
# and has asked for the position first.
exit_time() {
  QT_QPA_PLATFORM=offscreen "$program" "$@" >"$work/out.txt" 2>&1 &
  local pid=$! client=0
  sleep 1.5
  if [ -n "${CLIENT_PORT:-}" ] && exec 3<>"/dev/tcp/127.0.0.1/$CLIENT_PORT"; then
    printf ':GR#' >&3
    client=1
    sleep 0.2
  fi
  local start end
  start=$(date +%s%N)
  kill -s TERM "$pid"
  wait "$pid"
  end=$(date +%s%N)
  [ "$client" = 1 ] && exec 3>&-
  echo $(( (end - start) / 1000000 ))
}

# The settings were saved by the runs above: nothing is pending now.
ms=$(exit_time --lx200-port 0 --stellarium-port 0)
echo "SIGTERM to exit, nothing pending: $ms ms"
if [ "$ms" -ge 500 ]; then echo "took $ms ms, more than 500 ms"; exit 1; fi

port=$(( 20000 + RANDOM % 20000 ))
ms=$(CLIENT_PORT=$port exit_time --lx200-port "$port" --stellarium-port 0)
echo "SIGTERM to exit, a client connected: $ms ms"
if [ "$ms" -gt 2000 ]; then echo "took $ms ms, more than 2 s"; exit 1; fi
