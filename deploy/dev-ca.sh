#!/usr/bin/env bash
# Makes the development CA of the local profile once: <dir>/ca.pem (certificate) and <dir>/ca.key (key, 0600).
# Quick and silent when both are already there and the certificate is still valid for a day.
# Usage: deploy/dev-ca.sh <dir>
set -euo pipefail
dir=${1:?usage: dev-ca.sh <dir>}
mkdir -p "$dir"
chmod 700 "$dir"
if [ -s "$dir/ca.pem" ] && [ -s "$dir/ca.key" ] && openssl x509 -in "$dir/ca.pem" -noout -checkend 86400 >/dev/null 2>&1; then
  exit 0
fi
umask 077
tmp=$(mktemp -d "$dir/.new.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 -days 825 \
  -subj "/CN=Brenquist development CA ($(hostname -s 2>/dev/null || echo local))" \
  -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$tmp/ca.key" -out "$tmp/ca.pem" >/dev/null 2>&1
chmod 600 "$tmp/ca.key"
chmod 644 "$tmp/ca.pem"
mv -f "$tmp/ca.key" "$dir/ca.key"
mv -f "$tmp/ca.pem" "$dir/ca.pem"
# A server certificate signed by an older CA is stale now.
rm -f "$dir/../server/server.pem" "$dir/../server/server.key"
