#!/usr/bin/env bash
# Runs nginx as the data server with a configuration generated into a run folder of its own (pid file,
# logs, temporary files and the configuration all lie there).
#
#   deploy/nginx-run.sh start RUN_DIR [generator options]   write RUN_DIR/nginx.conf with deploy/nginx-conf.py
#                                                           (--run-dir is added) and start nginx in the
#                                                           background; when it already runs from that
#                                                           folder it reloads the new configuration instead
#   deploy/nginx-run.sh stop RUN_DIR                        graceful stop (open requests finish), then a fast one
#   deploy/nginx-run.sh status RUN_DIR                      "running (pid N)" or "stopped" (exit status 3)
#
# Started as root, the worker processes run as "nobody nogroup" (see --user of the generator); the content
# folder must then be readable by that user.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
nginx_bin=$(command -v nginx || true)
[ -n "$nginx_bin" ] || for c in /usr/sbin/nginx /sbin/nginx; do [ -x "$c" ] && nginx_bin=$c && break; done

usage() { echo "usage: $0 start|stop|status RUN_DIR [generator options]" >&2; exit 2; }
[ $# -ge 2 ] || usage
cmd=$1
mkdir -p "$2"
run_dir=$(cd "$2" && pwd)
shift 2
conf=$run_dir/nginx.conf

running_pid() {
  local pid exe
  pid=$(cat "$run_dir/nginx.pid" 2>/dev/null || true)
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  # Only an nginx master started with this folder's configuration counts (a zombie has no exe).
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
  [ "$(basename "${exe:-none}")" = nginx ] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$conf" || return 1
  echo "$pid"
}

wait_gone() {
  local pid=$1 i
  for i in $(seq 1 "$2"); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null || true)" ] || return 0
    sleep 0.05
  done
  return 1
}

listen_of_conf() { sed -n 's/^ *listen \[\{0,1\}\([^]]*\)\]\{0,1\}:\([0-9]*\) ssl;$/\1 \2/p' "$conf" | head -n 1; }

start() {
  [ -n "$nginx_bin" ] || { echo "data server: nginx is not installed (Debian package nginx)" >&2; exit 1; }
  mkdir -p "$run_dir/logs" "$run_dir/temp"
  # The configuration is written and checked again only when the options, the generator or a file named
  # in the options (profile, certificate, key) changed since it was last written.
  local options arg fresh=1
  options=$(printf '%s\n' "$@")
  [ -s "$conf" ] && [ -f "$conf.options" ] && [ "$(cat "$conf.options")" = "$options" ] || fresh=0
  for arg in "$here/nginx-conf.py" "$@"; do
    [ "$fresh" = 1 ] && [ -f "$arg" ] && [ "$arg" -nt "$conf" ] && fresh=0
  done
  if [ "$fresh" = 0 ]; then
    rm -f "$conf.options"
    python3 "$here/nginx-conf.py" --run-dir "$run_dir" --out "$conf" "$@"
    if ! "$nginx_bin" -q -t -p "$run_dir" -c "$conf" -e "$run_dir/logs/error.log"; then
      echo "data server: the configuration $conf does not load; see $run_dir/logs/error.log" >&2
      exit 1
    fi
    printf '%s' "$options" >"$conf.options"
  fi
  local pid addr port i
  if pid=$(running_pid); then
    kill -HUP "$pid"
    echo "data server: nginx (pid $pid) reloaded its configuration"
    return 0
  fi
  read -r addr port < <(listen_of_conf)
  if (exec 3<>"/dev/tcp/$addr/$port") 2>/dev/null; then
    echo "data server: port $port on $addr is taken by another program" >&2
    exit 1
  fi
  if ! "$nginx_bin" -p "$run_dir" -c "$conf" -e "$run_dir/logs/error.log"; then
    echo "data server: nginx did not start; see $run_dir/logs/error.log" >&2
    tail -n 5 "$run_dir/logs/error.log" >&2 || true
    exit 1
  fi
  for i in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/$addr/$port") 2>/dev/null; then
      echo "data server: nginx (pid $(running_pid || echo ?)) on https://$addr:$port"
      return 0
    fi
    sleep 0.05
  done
  echo "data server: nginx does not answer on $addr:$port; see $run_dir/logs/error.log" >&2
  exit 1
}

stop() {
  local pid
  if pid=$(running_pid); then
    kill -QUIT "$pid" 2>/dev/null || true
    if ! wait_gone "$pid" 200; then
      kill -TERM "$pid" 2>/dev/null || true
      wait_gone "$pid" 100 || { echo "data server: nginx (pid $pid) does not stop" >&2; exit 1; }
    fi
    echo "data server: stopped"
  fi
  rm -f "$run_dir/nginx.pid"
}

case "$cmd" in
  start) start "$@" ;;
  stop) stop ;;
  status) if pid=$(running_pid); then echo "running (pid $pid)"; else echo "stopped"; exit 3; fi ;;
  *) usage ;;
esac
