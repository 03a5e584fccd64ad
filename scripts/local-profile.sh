#!/usr/bin/env bash
# The local profile: our own data server on loopback with a development CA.
#
#   scripts/local-profile.sh prepare  make what the content folder needs from the build and the committed
#                                     sources, each once and again only when its sources change: the opening
#                                     database's games (tools/content/make-voded.mjs, into <build>/voded) and
#                                     the spoken comments (tools/content/make-speech.mjs with espeak-ng, on
#                                     every core, into <build>/speech); scripts/run.sh runs it as part of its
#                                     build step, and start runs it too when needed
#   scripts/local-profile.sh start    make (once) the development CA and the loopback server certificate,
#                                     build the server's content folder from content/ (with the made games
#                                     and spoken comments, the generated files under <build>/data-server/ and
#                                     the engine's network file engine/data/pikafish.nnue at
#                                     /pikafish/desktop/pikafish.nnue) unless nothing changed since it was
#                                     built, write the nginx configuration from the profile and start nginx in
#                                     the background; when it already runs it reloads instead
#   scripts/local-profile.sh stop     stop the data server
#   scripts/local-profile.sh status
#
# The data server is nginx (deploy/nginx-run.sh, configuration by deploy/nginx-conf.py). Everything it makes
# lies under local/ (git-ignored; never committed): local/server/ holds the certificate, nginx.conf, the pid
# file, logs/ and temp/. The build embeds local/dev-ca/ca.pem into its built-in root set at configure time
# (deploy/profile.cmake), so the application trusts the server.
# BUILD_DIR selects the build folder (default: build); BRENQUIST_DEPLOY_PROFILE another profile file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build}
profile=${BRENQUIST_DEPLOY_PROFILE:-$root/deploy/profile.json}
local_dir=$root/local
server_dir=$local_dir/server
tool_bin=$build/bin/brenquist-content
nginx_run=$root/deploy/nginx-run.sh

# The data server of earlier versions (a program of our own, pid in server.pid) gives its port back.
stop_old_server() {
  local pid exe
  pid=$(cat "$server_dir/server.pid" 2>/dev/null || true)
  rm -f "$server_dir/server.pid" "$server_dir/config.json"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
  [ "$(basename "${exe:-none}")" = "brenquist-data-server" ] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    [ -e "/proc/$pid/exe" ] || break
    sleep 0.05
  done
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

# The spoken comments of the books that speak, made from the committed items and comment sets with
# espeak-ng (deps/apt/speech.txt) into <build>/speech (recordings cached in <build>/speech-cache, so only
# new texts are recorded; SPEECH_JOBS recordings at a time, every core by default) and made again only
# when the items, the generator or espeak-ng changed. Without espeak-ng the server has no clips and the
# viewer is silent.
make_speech() {
  local made=$build/speech stamp
  if ! command -v espeak-ng >/dev/null || ! command -v node >/dev/null || [ ! -d "$root/ui/node_modules/vite" ]; then
    echo "local profile: no spoken comments (espeak-ng, node or the interface's packages are missing)" >&2
    return 0
  fi
  stamp=$(espeak-ng --version)
  if [ ! -f "$made/.stamp" ] || [ "$(cat "$made/.stamp")" != "$stamp" ] ||
     [ -n "$(find "$root/content/data" "$root/content/catalog" "$root/tools/content/speech" "$root/ui/books" \
               -newer "$made/.stamp" -print -quit)" ]; then
    echo "local profile: making the spoken comments (once; only new texts are recorded)" >&2
    rm -rf "$made.new"
    # stamped with the time it starts: an item changed meanwhile makes the next start run it again
    printf '%s' "$stamp" >"$build/speech.stamp"
    if ! node "$root/tools/content/make-speech.mjs" "$root/content" "$made.new" --cache "$build/speech-cache" \
         --jobs "${SPEECH_JOBS:-$(nproc)}" 2>&1 | sed -u 's/^speech:/local profile: speech:/' >&2; then
      echo "local profile: making the spoken comments failed; the server has none" >&2
      rm -rf "$made.new"
      return 0
    fi
    mv "$build/speech.stamp" "$made.new/.stamp"
    rm -rf "$made"
    mv "$made.new" "$made"
  fi
}

link_speech() {
  local into=$1 made=$build/speech
  [ -d "$made/tts" ] || return 0
  cp -al "$made/tts" "$into/" 2>/dev/null || cp -a "$made/tts" "$into/"
}

# The opening database's games, made from the committed dataset (content/sources) by
# tools/content/make-voded.mjs and enciphered into <build>/voded; made again only when the dataset, the
# catalogue's manifest or the code that reads and writes the games changed. The first run takes a few
# minutes (its progress is shown); later starts only link the made files in.
make_voded() {
  local made=$build/voded
  if ! command -v node >/dev/null || [ ! -d "$root/ui/node_modules/vite" ]; then
    echo "local profile: no opening-database games (node or the interface's packages are missing)" >&2
    return 0
  fi
  if [ ! -f "$made/.stamp" ] ||
     [ -n "$(find "$root/content/sources/practical-dataset-ccby.tar.xz" "$root/content/voded/manifest.json" \
               "$root/tools/content/pipeline" "$root/tools/content/names" "$root/tools/content/make-voded.mjs" "$root/ui/board/rules" \
               "$root/ui/books/study" "$root/ui/setup/import" -newer "$made/.stamp" -print -quit)" ]; then
    echo "local profile: making the opening database's games from the dataset (a few minutes, once)" >&2
    rm -rf "$made.new" "$build/voded-src"
    touch "$build/voded.stamp"
    if ! nice -n 10 node "$root/tools/content/make-voded.mjs" "$build/voded-src" 2>&1 >/dev/null |
         sed -u 's/^opening database:/local profile: opening database:/' >&2 ||
       ! "$tool_bin" build "$build/voded-src" "$made.new" >/dev/null; then
      echo "local profile: making the opening database failed; the server has only the committed games" >&2
      rm -rf "$made.new" "$build/voded-src" "$build/voded.stamp"
      return 0
    fi
    rm -rf "$build/voded-src"
    mv "$build/voded.stamp" "$made.new/.stamp"
    rm -rf "$made"
    mv "$made.new" "$made"
  fi
}

link_voded() {
  local into=$1 made=$build/voded
  [ -d "$made/data" ] || return 0
  cp -al "$made/data/." "$into/data/" 2>/dev/null || cp -a "$made/data/." "$into/data/"
}

prepare() {
  if [ ! -x "$tool_bin" ]; then
    cmake --build "$build" --target brenquist-content >/dev/null
  fi
  make_voded
  make_speech
}

# Whether the content folder was built from what is there now: its stamp is newer than every input.
content_is_current() {
  local made=$local_dir/content.made
  [ -d "$local_dir/content" ] && [ -f "$made" ] && [ "$(cat "$made")" = "$build" ] || return 1
  [ -z "$(find "$root/content" "$tool_bin" "$0" "$build/voded/.stamp" "$build/speech/.stamp" \
            "$build/data-server" "$root/engine/data/pikafish.nnue" -newer "$made" -print -quit 2>/dev/null)" ]
}

# The loopback address, port and certificate names of the profile (kept until the profile changes).
local_listen() {
  local cached=$server_dir/listen
  if [ ! -s "$cached" ] || [ "$profile" -nt "$cached" ] || [ "$root/deploy/nginx-conf.py" -nt "$cached" ]; then
    python3 "$root/deploy/nginx-conf.py" --profile "$profile" --print-local >"$cached.new"
    mv "$cached.new" "$cached"
  fi
  cat "$cached"
}


start() {
  command -v openssl >/dev/null || { echo "local profile: openssl is missing" >&2; exit 1; }
  bash "$root/deploy/dev-ca.sh" "$local_dir/dev-ca"
  # scripts/run.sh has just prepared them in its build step
  [ "${BRENQUIST_PREPARED:-0}" = 1 ] || prepare

  # The server certificate for the profile's loopback names.
  mkdir -p "$server_dir"
  local addr port hosts
  read -r addr port hosts < <(local_listen)
  make_server_certificate "$hosts"

  # The content folder, built aside and swapped in, unless nothing it is made from changed.
  if content_is_current; then
    echo "local profile: content folder unchanged"
  else
    local began
    began=$(mktemp "$local_dir/.content-began.XXXXXX")
    rm -rf "$local_dir/content.new" "$local_dir/content.made"
    "$tool_bin" build "$root/content" "$local_dir/content.new" >/dev/null
    # The books' comments checked against their positions and counted by template (the opening database's
    # are checked when it is made); a fault is reported, the content is served all the same.
    node "$root/tools/content/make-items.mjs" --audit 2>&1 | sed 's/^/local profile: content audit: /' ||
      echo "local profile: the content audit found faults (see above)" >&2
    link_voded "$local_dir/content.new"
    link_speech "$local_dir/content.new"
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
    # the content's figures as served
    "$tool_bin" bars "$local_dir/content.new" | sed 's/^/local profile: /'
    rm -rf "$local_dir/content.old"
    [ -d "$local_dir/content" ] && mv "$local_dir/content" "$local_dir/content.old"
    mv "$local_dir/content.new" "$local_dir/content"
    rm -rf "$local_dir/content.old"
    # stamped with the time the build began: a source changed meanwhile makes the next start build again
    printf '%s' "$build" >"$local_dir/content.made"
    touch -r "$began" "$local_dir/content.made"
    rm -f "$began"
  fi

  stop_old_server
  if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null &&
     ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$local_dir/content/." 2>/dev/null; then
    echo "local profile: nginx's workers (user nobody) cannot read $local_dir/content" >&2
  fi
  # Two workers are plenty for one desktop application.
  bash "$nginx_run" start "$server_dir" --profile "$profile" --content "$local_dir/content" \
    --cert "$server_dir/server.pem" --key "$server_dir/server.key" --listen "$addr:$port" --workers 2 |
    sed 's/^data server:/local profile: data server:/'
}

stop() {
  bash "$nginx_run" stop "$server_dir" | sed 's/^data server:/local profile: data server:/'
  stop_old_server
  rm -f "$server_dir/run-owned"
}

case "${1:-}" in
  prepare) prepare ;;
  start) start ;;
  stop) stop ;;
  status) bash "$nginx_run" status "$server_dir" ;;
  *) echo "usage: $0 prepare|start|stop|status" >&2; exit 2 ;;
esac
