# Sourced by the service's benchmarks: makes a token in "$work" and starts `captionctl serve` on
# loopback over the simulated line 1,2,3, with the arguments given after --listen. Sets token,
# serve_pid and port; the caller's EXIT trap stops the service.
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
