#!/usr/bin/env bash
# The local profile: our own data server on loopback with a development CA.
#
#   scripts/local-profile.sh start    make (once) the development CA and the loopback server certificate,
#                                     build the server's content folder from content/ (plus the generated
#                                     files under <build>/data-server/ and the engine's network file
#                                     engine/data/pikafish.nnue at /pikafish/desktop/pikafish.nnue), start
#                                     the data server in the background unless it already runs
#   scripts/local-profile.sh stop     stop the data server started here
#   scripts/local-profile.sh status
#
# Everything it makes lies under local/ (git-ignored; never committed). The build embeds local/dev-ca/ca.pem
# into its built-in root set at configure time (deploy/profile.cmake), so the application trusts the server.
# BUILD_DIR selects the build folder (default: build); BRENQUIST_DEPLOY_PROFILE another profile file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build}
profile=${BRENQUIST_DEPLOY_PROFILE:-$root/deploy/profile.json}
local_dir=$root/local
server_dir=$local_dir/server
pidfile=$server_dir/server.pid
logfile=$server_dir/server.log
server_bin=$build/bin/brenquist-data-server
tool_bin=$build/bin/brenquist-content

running_pid() {
  [ -f "$pidfile" ] || return 1
  local pid
  pid=$(cat "$pidfile" 2>/dev/null || true)
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  # Only a process started from our server binary counts.
  local exe
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
  [ -n "$exe" ] && [ "$(basename "$exe")" = "brenquist-data-server" ] || return 1
  echo "$pid"
}

make_server_certificate() {
  local hosts=$1 ca=$local_dir/dev-ca
  mkdir -p "$server_dir"
  chmod 700 "$server_dir"
  if [ -s "$server_dir/server.pem" ] && [ -s "$server_dir/server.key" ] &&
     openssl verify -CAfile "$ca/ca.pem" "$server_dir/server.pem" >/dev/null 2>&1 &&
     openssl x509 -in "$server_dir/server.pem" -noout -checkend 86400 >/dev/null 2>&1; then
    return 0
  fi
  local san="" h
  IFS=, read -ra list <<<"$hosts"
  for h in "${list[@]}"; do
    if [[ "$h" =~ ^[0-9.]+$ || "$h" == *:* ]]; then san+="IP:$h,"; else san+="DNS:$h,"; fi
  done
  san=${san%,}
  local tmp
  tmp=$(mktemp -d "$server_dir/.new.XXXXXX")
  (
    umask 077
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=${list[0]}" \
      -keyout "$tmp/server.key" -out "$tmp/server.csr" >/dev/null 2>&1
    printf 'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' \
      "$san" >"$tmp/ext.cnf"
    openssl x509 -req -in "$tmp/server.csr" -CA "$ca/ca.pem" -CAkey "$ca/ca.key" -CAcreateserial \
      -CAserial "$tmp/ca.srl" -days 397 -sha256 -extfile "$tmp/ext.cnf" -out "$tmp/server.pem" >/dev/null 2>&1
  )
  mv -f "$tmp/server.key" "$server_dir/server.key"
  mv -f "$tmp/server.pem" "$server_dir/server.pem"
  rm -rf "$tmp"
}

wait_for_port() {
  local addr=$1 port=$2 i
  for i in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/$addr/$port") 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  return 1
}

start() {
  command -v openssl >/dev/null || { echo "local profile: openssl is missing" >&2; exit 1; }
  bash "$root/deploy/dev-ca.sh" "$local_dir/dev-ca"
  if [ ! -x "$server_bin" ] || [ ! -x "$tool_bin" ]; then
    cmake --build "$build" --target brenquist-data-server brenquist-content >/dev/null
  fi

  # The server's configuration and certificate from the profile.
  mkdir -p "$server_dir"
  read -r port hosts < <(cmake -DPROFILE="$profile" -DOUT="$server_dir/config.json" \
    -DCONTENT="$local_dir/content" -DCERT="$server_dir/server.pem" -DKEY="$server_dir/server.key" \
    -P "$root/deploy/server-config.cmake")
  make_server_certificate "$hosts"

  # The content folder, built aside and swapped in.
  rm -rf "$local_dir/content.new"
  "$tool_bin" build "$root/content" "$local_dir/content.new" >/dev/null
  # Files that other parts of the build generate for the server (the engine's network file, the
  # recognition models) lie under <build>/data-server/ at their served paths; hard links where possible.
  if [ -d "$build/data-server" ]; then
    cp -al "$build/data-server/." "$local_dir/content.new/" 2>/dev/null ||
      cp -a "$build/data-server/." "$local_dir/content.new/"
  fi
  # The engine's network file, where the application downloads it from (unless the build made one).
  local nnue=$local_dir/content.new/pikafish/desktop/pikafish.nnue
  if [ -f "$root/engine/data/pikafish.nnue" ] && [ ! -e "$nnue" ]; then
    mkdir -p "$(dirname "$nnue")"
    cp "$root/engine/data/pikafish.nnue" "$nnue"
  fi
  rm -rf "$local_dir/content.old"
  [ -d "$local_dir/content" ] && mv "$local_dir/content" "$local_dir/content.old"
  mv "$local_dir/content.new" "$local_dir/content"
  rm -rf "$local_dir/content.old"

  if pid=$(running_pid); then
    echo "local profile: data server already running (pid $pid); content rebuilt"
    return 0
  fi
  local addr
  addr=$(sed -n 's/.*"listenAddress":"\([^"]*\)".*/\1/p' "$server_dir/config.json")
  addr=${addr:-127.0.0.1}
  if (exec 3<>"/dev/tcp/$addr/$port") 2>/dev/null; then
    echo "local profile: port $port on $addr is taken by another program" >&2
    exit 1
  fi
  setsid "$server_bin" "$server_dir/config.json" >>"$logfile" 2>&1 </dev/null &
  echo $! >"$pidfile"
  if ! wait_for_port "$addr" "$port"; then
    echo "local profile: the data server did not start; see $logfile" >&2
    tail -n 5 "$logfile" >&2 || true
    exit 1
  fi
  echo "local profile: data server on https://localhost:$port (pid $(cat "$pidfile"))"
}

stop() {
  if pid=$(running_pid); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    echo "local profile: data server stopped"
  fi
  rm -f "$pidfile"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status)
    if pid=$(running_pid); then echo "running (pid $pid)"; else echo "stopped"; exit 3; fi ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
