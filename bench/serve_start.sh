# Sourced by the service's benchmarks (which set $captionctl first). Makes the work folder $work
# and an EXIT trap that stops the service and a load generator whose pid the caller keeps in
# load_pid, then removes the folder. start_serve makes a token in "$work" and starts
# `captionctl serve` on loopback over the simulated line 1,2,3, with the arguments given after
# --listen; it sets token, serve_pid and port.
work=$(mktemp -d)
serve_pid=""
load_pid=""
cleanup() {
  [ -n "$load_pid" ] && kill "$load_pid" 2>/dev/null || true
  [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_serve() {
  token=$("$captionctl" --program-dir "$work" token add bench | grep -o 'cs_[A-Za-z0-9_-]*' | head -1)
  QT_QPA_PLATFORM=offscreen "$captionctl" --program-dir "$work" --port sim:1,2,3 serve --listen 127.0.0.1:0 \
    "$@" >"$work/serve.out" 2>/dev/null &
  serve_pid=$!
  port=""
  for _ in $(seq 1 100); do
    port=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/serve.out" | head -1 | sed 's/.*://') || true
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "the service did not start" >&2; exit 1; }
}
