#!/usr/bin/env bash
# The resident memory of a running `captionctl serve` (the schedule and the HTTP API in one
# process, on a simulated line) while it serves requests, round after round: in each round wrk
# reads one route for SECONDS (1 thread, 8 connections; the routes taken in turn: the device
# list, a screen as PNG, the OpenAPI document, the operator's page) while curl posts
# scrolling-text sends one after another (each answers when it has run). After each round it prints
# the requests served so far and the service's resident size (VmRSS), its anonymous part
# (RssAnon) and its peak so far (VmHWM). Goal: resident size under 35 MB throughout.
# Everything binds to loopback; the service and the load are stopped at the end.
# Not a test: it prints the figures. The machine's load is printed with them.
#
# Usage: bench/serve_memory.sh [BUILD_DIR] [ROUNDS] [SECONDS]   (default: build/release 12 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
rounds=${2:-12}
seconds=${3:-10}
captionctl="$build/src/tools/captionctl"
[ -x "$captionctl" ] || { echo "build captionctl in $build first" >&2; exit 2; }
command -v wrk >/dev/null || { echo "wrk is missing (scripts/install-deps installs it)" >&2; exit 2; }
command -v curl >/dev/null || { echo "curl is missing" >&2; exit 2; }

. bench/serve_start.sh  # the work folder, and the EXIT trap that stops what runs
start_serve
root="http://127.0.0.1:$port"
auth="Authorization: Bearer $token"

status_kb() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$serve_pid/status"; }
# Requests wrk completed in one run.
served() { wrk -t1 -c8 -d"${seconds}s" -H "$auth" "$1" | awk '/requests in/ { print $1 }'; }

routes=(api/v1/devices api/v1/screens/1.png api/v1/openapi.json "")
total=0
sends=0
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds of ${seconds} s"
echo "at start (no request yet): VmRSS $(status_kb VmRSS) kB"
printf '%5s  %-22s %10s %9s %9s %9s %6s\n' round route requests "VmRSS kB" "anon kB" "VmHWM kB" sends
for round in $(seq 1 "$rounds"); do
  route=${routes[$(((round - 1) % ${#routes[@]}))]}
  # Scrolling-text sends one after another while wrk runs; the ones answered 200 are counted.
  ( while :; do
      code=$(curl -s -o /dev/null -w '%{http_code}' -H "$auth" -H 'Content-Type: application/json' \
        --data '{"text":"早餐 7:30-9:30","target":{"queue":[1,2]}}' "$root/api/v1/scroll") || true
      [ "$code" = 200 ] && echo sent >>"$work/sends"
      sleep 0.1
    done ) &
  load_pid=$!
  n=$(served "$root/$route")
  kill "$load_pid" 2>/dev/null || true
  wait "$load_pid" 2>/dev/null || true
  load_pid=""
  total=$((total + n))
  sends=0
  [ -f "$work/sends" ] && sends=$(wc -l <"$work/sends")
  printf '%5d  %-22s %10d %9d %9d %9d %6d\n' "$round" "/${route}" "$total" "$(status_kb VmRSS)" \
    "$(status_kb RssAnon)" "$(status_kb VmHWM)" "$sends"
done
sleep 2
echo "idle 2 s after the last round: VmRSS $(status_kb VmRSS) kB, VmHWM $(status_kb VmHWM) kB"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
