#!/usr/bin/env bash
# The HTTP service under load, measured with wrk on loopback: GET /api/v1/devices and
# GET /api/v1/screens/1.png, 10 s each with 2 threads and 32 connections, first on an idle line
# and then while scrolling-text sends run one after another (curl, in the background). Printed
# side by side: requests per second and the 50th and 99th percentile latency. Then what the API
# adds to one send (http_overhead), and the service's peak resident memory (VmHWM) at the end.
# Goals: at least 5,000 requests/s with p99 under 20 ms while a send runs; under 5 ms added to a
# send; a peak under 40 MB. Not a test: it prints the figures. The machine should be quiet.
#
# Usage: bench/http_service.sh [BUILD_DIR]   (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
captionctl="$build/src/tools/captionctl"
overhead="$build/bench/http_overhead"
[ -x "$captionctl" ] && [ -x "$overhead" ] || { echo "build captionctl and http_overhead in $build first" >&2; exit 2; }
command -v wrk >/dev/null || { echo "wrk is missing (scripts/install-deps installs it)" >&2; exit 2; }

. bench/serve_start.sh  # the work folder, and the EXIT trap that stops what runs
start_serve --no-schedule
base="http://127.0.0.1:$port/api/v1"
auth="Authorization: Bearer $token"

# wrk's summary: requests/s, p50 and p99 latency in ms.
measure() {
  wrk -t2 -c32 -d10s --latency -H "$auth" "$1" | awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /^ +50%/ { p50 = ms($2) } /^ +99%/ { p99 = ms($2) } /^Requests\/sec/ { rps = $2 }
    /Non-2xx/ { bad = $NF }
    END { printf "%10.0f %9.2f %9.2f%s", rps, p50, p99, (bad ? "  (" bad " non-2xx)" : "") }'
}

curl -s -H "$auth" "$base/screens/1.png" -o /dev/null
printf '%-22s | %-30s | %-30s\n' "" "idle line" "while scroll sends run"
printf '%-22s | %10s %9s %9s | %10s %9s %9s\n' "route" "req/s" "p50 ms" "p99 ms" "req/s" "p50 ms" "p99 ms"
for route in devices screens/1.png; do
  idle=$(measure "$base/$route")
  ( for _ in $(seq 1 1000); do
      curl -s -o /dev/null -H "$auth" -H 'Content-Type: application/json' \
        --data '{"text":"早餐 7:30-9:30","target":{"queue":[1,2]}}' "$base/scroll" || true
    done ) &
  load_pid=$!
  sleep 0.5
  busy=$(measure "$base/$route")
  kill "$load_pid" 2>/dev/null || true
  wait "$load_pid" 2>/dev/null || true
  load_pid=""
  printf '%-22s | %s | %s\n' "GET $route" "$idle" "$busy"
done
echo
QT_QPA_PLATFORM=offscreen "$overhead" 300
echo
echo "serve peak resident memory: $(awk '/VmHWM/ {printf "%.1f MB", $2/1024}' /proc/$serve_pid/status)"
