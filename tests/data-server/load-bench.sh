#!/usr/bin/env bash
# Load bench of the data server (nginx with the generated configuration and the local profile's two
# workers) on loopback: requests per second and 99th-percentile latency from wrk at 1, 16, 64 and 256
# connections for a 4 KB and a 4 MB file, then the slow-client run (slow_clients.py). Prints figures only.
#
#   bash tests/data-server/load-bench.sh          DURATION=5s per wrk run (default), WORKERS=2
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
duration=${DURATION:-5s}
workers=${WORKERS:-2}
command -v wrk >/dev/null || { echo "load bench: wrk is not installed (deps/apt/data-server.txt)" >&2; exit 1; }

tmp=$(mktemp -d /tmp/brenquist-load-bench.XXXXXX)
chmod 755 "$tmp"
cleanup() {
  bash "$root/deploy/nginx-run.sh" stop "$tmp/run" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=localhost -days 1 \
  -addext subjectAltName=DNS:localhost -keyout "$tmp/key.pem" -out "$tmp/cert.pem" >/dev/null 2>&1
mkdir -p "$tmp/content/data/bench"
head -c 4096 /dev/urandom >"$tmp/content/data/bench/bai-004.enc"
head -c $((4 << 20)) /dev/urandom >"$tmp/content/data/bench/bai-400.enc"
chmod -R a+rX "$tmp/content"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash "$root/deploy/nginx-run.sh" start "$tmp/run" --content "$tmp/content" --cert "$tmp/cert.pem" \
  --key "$tmp/key.pem" --listen "127.0.0.1:$port" --workers "$workers" >/dev/null

echo "data server load bench: nginx $(nginx -v 2>&1 | sed 's/.*nginx\///'), $workers workers, $(nproc) cores," \
     "$duration per run, TLS on loopback"
printf '%-6s %12s %14s %12s\n' file connections requests/s p99
for file in bai-004.enc:4KB bai-400.enc:4MB; do
  name=${file%%:*} label=${file##*:}
  for c in 1 16 64 256; do
    threads=$((c < 4 ? c : 4))
    out=$(wrk -t "$threads" -c "$c" -d "$duration" --timeout 10s --latency "https://localhost:$port/data/bench/$name?v=1" 2>&1)
    rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
    p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
    errors=$(grep -E 'Non-2xx|Socket errors' <<<"$out" | tr -s ' ' | paste -sd ';' || true)
    printf '%-6s %12s %14s %12s %s\n' "$label" "$c" "${rps:-?}" "${p99:-?}" "$errors"
  done
done
python3 "$here/slow_clients.py" "$port" "/data/bench/bai-004.enc?v=1"
