#!/usr/bin/env python3
"""Writes the nginx configuration that serves the content folder, from a deployment profile.

    deploy/nginx-conf.py --content DIR --cert PEM --key PEM --run-dir DIR [--profile profile.json]
                         [--listen ADDR:PORT] [--workers N|auto] [--user "USER GROUP"] [--public]
                         [--access-log FILE] [--out FILE]
    deploy/nginx-conf.py --print-local [--profile profile.json]
        prints "<listen address> <port> <certificate hosts, comma-separated>" of the profile's local server

The configuration answers only the path shapes the application asks for (everything else is 404), ignores
the query string, serves GET and HEAD of regular files (OPTIONS answers the cross-origin preflight),
refuses symbolic links below the content folder, and keeps the pid file, logs and temporary files under
--run-dir. Without --public the listen address must be a loopback address.
"""
import argparse
import ipaddress
import json
import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Path shapes, matched against the decoded path. A folder segment is letters, digits, "-" and "_",
# never starting with a dot; items are padded numbers; locales are "vi", "en", "zh-Hant" and the like.
SEG = r"[A-Za-z0-9][A-Za-z0-9_-]*"
LOCALE = r"[A-Za-z]{2,3}(?:-[A-Za-z0-9]{2,8})?"
ITEM = r"(?:cuc-[0-9]{2,}|bai-[0-9]{3,})"
HASH = r"[A-Za-z0-9_-]+"
SHAPES = [
    ("book game", rf"^/data/(?:{SEG}/){{1,2}}{ITEM}\.enc$"),
    ("comment set", rf"^/data/(?:{SEG}/){{1,2}}comments\.{LOCALE}\.enc$"),
    ("opening-database game", rf"^/data/voded/{SEG}/s[0-9]{{2,}}/bai-[0-9]{{3,}}\.enc$"),
    ("spoken comment", rf"^/tts/(?:{SEG}/){{1,2}}{LOCALE}/{ITEM}/{HASH}\.wav$"),
    ("spoken interface line", rf"^/tts/ui/{LOCALE}/{HASH}\.wav$"),
    ("engine network file", r"^/pikafish/desktop/pikafish\.nnue$"),
    ("recognition models", r"^/xiangqi-recognition/(?:4_v6-0301|nano_v3-0319)\.onnx$"),
]

# The raw request target must spell its path literally: segments of safe characters, none starting with
# a dot, no empty segment, no percent-encoding, no backslash. The query string is free (and ignored).
PLAIN_TARGET = r"^(/[A-Za-z0-9_-][A-Za-z0-9._-]*)+(\?.*)?$"

ORIGIN = re.compile(r"^[a-z][a-z0-9+.-]*://[A-Za-z0-9.-]+(:[0-9]{1,5})?$")
# Characters that a value written into the configuration may not hold (quoting, variables, control).
UNSAFE = re.compile(r'["\\$;{}\x00-\x1f\x7f]')

# Versioned requests (?v=...) name one generation of a file: cached for good. Unversioned ones revalidate
# (ETag, Last-Modified); errors are not stored, since a missing file may appear later.
CACHE_VERSIONED = "public, max-age=31536000, immutable"
CACHE_UNVERSIONED = "no-cache"


class ConfigError(Exception):
    pass


def safe(value, what):
    value = str(value)
    if not value or UNSAFE.search(value):
        raise ConfigError(f"{what}: unexpected character in {value!r}")
    return value


def safe_path(value, what):
    p = Path(safe(value, what))
    if not p.is_absolute():
        p = Path.cwd() / p
    return str(p)


def is_loopback(host):
    if host == "localhost":
        return True
    try:
        return ipaddress.ip_address(host.strip("[]")).is_loopback
    except ValueError:
        return False


def parse_listen(text):
    m = re.fullmatch(r"(\[[0-9a-fA-F:]+\]|[A-Za-z0-9.-]+):([0-9]{1,5})", text)
    if not m or not 0 < int(m.group(2)) < 65536:
        raise ConfigError(f"listen address: expected ADDRESS:PORT, got {text!r}")
    return m.group(1), int(m.group(2))


def local_server(profile):
    server = profile.get("dataServer", {})
    addr = server.get("listenAddress", "127.0.0.1")
    port = int(server.get("port", 8443))
    hosts = server.get("certificateHosts") or ["localhost", "127.0.0.1"]
    return addr, port, hosts


def render(profile, content, cert, key, run_dir, listen, workers="auto", user=None, public=False,
           access_log=None):
    addr, port = listen
    if not public and not is_loopback(addr):
        raise ConfigError(f"listen address {addr} is not a loopback address (use --public for a deployment)")
    if not (workers == "auto" or (workers.isdigit() and 0 < int(workers) <= 256)):
        raise ConfigError(f"workers: expected a number or auto, got {workers!r}")
    origins = profile.get("dataServer", {}).get("allowedOrigins", [])
    for o in origins:
        if not ORIGIN.match(o):
            raise ConfigError(f"allowed origin: expected scheme://host[:port], got {o!r}")
    content = safe_path(content, "content folder")
    cert, key, run_dir = (safe_path(cert, "certificate"), safe_path(key, "key"), safe_path(run_dir, "run folder"))
    user_line = f"user {safe(user, 'user')};\n" if user else ""
    log = f'access_log "{safe_path(access_log, "access log")}";' if access_log else "access_log off;"
    origin_lines = "".join(f'        "{o}" $http_origin;\n' for o in origins)
    locations = "".join(
        f"""
        # {what}
        location ~ "{regex}" {{
            if ($request_method = OPTIONS) {{ return 204; }}
            if ($bq_method_ok = 0) {{ return 405; }}
            try_files $uri =404;
        }}
""" for what, regex in SHAPES)
    listen_addr = addr if addr.startswith("[") or ":" not in addr else f"[{addr}]"

    return f"""# Generated by deploy/nginx-conf.py from {safe(profile.get("name", "?"), "profile name")} profile; do not edit.
{user_line}worker_processes {workers};
pid "{run_dir}/nginx.pid";
error_log "{run_dir}/logs/error.log" warn;

events {{
    worker_connections 4096;
}}
worker_rlimit_nofile 10000;

http {{
    types {{
        audio/wav wav;
    }}
    default_type application/octet-stream;
    charset off;
    server_tokens off;
    {log}

    client_body_temp_path "{run_dir}/temp/body";
    proxy_temp_path "{run_dir}/temp/proxy";
    fastcgi_temp_path "{run_dir}/temp/fastcgi";
    uwsgi_temp_path "{run_dir}/temp/uwsgi";
    scgi_temp_path "{run_dir}/temp/scgi";

    sendfile on;
    tcp_nopush on;
    tcp_nodelay on;

    # Slow and idle clients cost a connection slot, never a worker.
    client_header_timeout 10s;
    client_body_timeout 10s;
    send_timeout 30s;
    keepalive_timeout 30s;
    reset_timedout_connection on;
    # Request heads: nginx's own limits (request line and each header within 8 KB, 32 KB in all).
    client_header_buffer_size 1k;
    large_client_header_buffers 4 8k;
    client_max_body_size 1k;
    # One byte range at most; a request with more gets the whole file.
    max_ranges 1;

    # The request target spelled literally (see PLAIN_TARGET in the generator).
    map $request_uri $bq_plain_target {{
        "~{PLAIN_TARGET}" 1;
        default 0;
    }}
    map $request_method $bq_method_ok {{
        GET 1;
        HEAD 1;
        default 0;
    }}
    map $request_method $bq_allow {{
        GET "";
        HEAD "";
        default "GET, HEAD, OPTIONS";
    }}
    # Cross-origin reads for the interface's own origins only.
    map $http_origin $bq_cors_origin {{
        default "";
{origin_lines}    }}
    map $request_method $bq_preflight_methods {{
        OPTIONS "GET, HEAD";
        default "";
    }}
    map $request_method $bq_preflight_max_age {{
        OPTIONS 86400;
        default "";
    }}
    map $args $bq_versioned {{
        "~(^|&)v=" 1;
        default 0;
    }}
    map "$status:$bq_versioned" $bq_cache_control {{
        "~^(200|206|304):1$" "{CACHE_VERSIONED}";
        "~^(200|206|304):0$" "{CACHE_UNVERSIONED}";
        default "no-store";
    }}

    server {{
        listen {listen_addr}:{port} ssl;
        ssl_certificate "{cert}";
        ssl_certificate_key "{key}";
        ssl_protocols TLSv1.2 TLSv1.3;
        ssl_session_cache shared:bq_tls:1m;
        ssl_session_timeout 1h;

        root "{content}";
        # No symbolic link below the content folder is followed (the folder itself may be one).
        disable_symlinks on from=$document_root;
        merge_slashes off;
        etag on;

        add_header Access-Control-Allow-Origin $bq_cors_origin always;
        add_header Access-Control-Allow-Methods $bq_preflight_methods always;
        add_header Access-Control-Max-Age $bq_preflight_max_age always;
        add_header Vary Origin always;
        add_header Allow $bq_allow always;
        add_header Cache-Control $bq_cache_control always;
        add_header X-Content-Type-Options nosniff always;

        if ($bq_plain_target = 0) {{
            return 404;
        }}
{locations}
        location / {{
            return 404;
        }}
    }}
}}
"""


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--profile", default=os.environ.get("BRENQUIST_DEPLOY_PROFILE") or str(ROOT / "deploy/profile.json"))
    ap.add_argument("--print-local", action="store_true")
    ap.add_argument("--content")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--run-dir")
    ap.add_argument("--listen", help="ADDRESS:PORT (default: the profile's local data server)")
    ap.add_argument("--workers", default="auto")
    ap.add_argument("--user", help='"USER GROUP" of the worker processes when started as root '
                                   '(default then: "nobody nogroup")')
    ap.add_argument("--public", action="store_true", help="allow a listen address other than loopback")
    ap.add_argument("--access-log")
    ap.add_argument("--out", help="output file (default: standard output)")
    a = ap.parse_args(argv)
    try:
        with open(a.profile, encoding="utf-8") as f:
            profile = json.load(f)
        addr, port, hosts = local_server(profile)
        if a.print_local:
            print(safe(addr, "listen address"), port, ",".join(safe(h, "certificate host") for h in hosts))
            return 0
        missing = [n for n in ("content", "cert", "key", "run_dir") if not getattr(a, n)]
        if missing:
            raise ConfigError("missing " + ", ".join("--" + n.replace("_", "-") for n in missing))
        listen = parse_listen(a.listen) if a.listen else (addr, port)
        user = a.user or ("nobody nogroup" if os.geteuid() == 0 else None)
        text = render(profile, a.content, a.cert, a.key, a.run_dir, listen, a.workers, user, a.public,
                      a.access_log)
    except (OSError, ValueError, ConfigError) as e:
        print(f"nginx-conf: {e}", file=sys.stderr)
        return 1
    if a.out:
        tmp = a.out + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, a.out)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
