"""The nginx configuration generator: refused values, and the deployment form that nginx itself accepts."""
import importlib.util
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
spec = importlib.util.spec_from_file_location("nginx_conf", ROOT / "deploy/nginx-conf.py")
nginx_conf = importlib.util.module_from_spec(spec)
spec.loader.exec_module(nginx_conf)

PROFILE = json.loads((ROOT / "deploy/profile.json").read_text(encoding="utf-8"))


def render(**overrides):
    args = dict(profile=PROFILE, content="/srv/content", cert="/etc/c.pem", key="/etc/k.pem", run_dir="/run/bq",
                listen=("127.0.0.1", 8443))
    args.update(overrides)
    return nginx_conf.render(**args)


class Refusals(unittest.TestCase):
    def test_values_that_would_change_the_configuration_are_refused(self):
        cases = [
            ("content", "/srv/con$tent"),
            ("content", '/srv/"x'),
            ("content", "/srv/x;\nuser root"),
            ("cert", "/etc/c.pem\\"),
            ("key", "/etc/{k}.pem"),
            ("run_dir", "/run/\x01"),
            ("workers", "auto; user root"),
            ("workers", "0"),
            ("user", "nobody; daemon off"),
        ]
        for key, value in cases:
            with self.subTest(key=key, value=value), self.assertRaises(nginx_conf.ConfigError):
                render(**{key: value})

    def test_origins_must_be_plain_origins(self):
        for origin in ['https://a.example" 1; default "x', "https://a.example/path", "*", ""]:
            profile = json.loads(json.dumps(PROFILE))
            profile["dataServer"]["allowedOrigins"] = [origin]
            with self.subTest(origin=origin), self.assertRaises(nginx_conf.ConfigError):
                render(profile=profile)

    def test_only_loopback_without_public(self):
        for addr in ["0.0.0.0", "192.168.1.2", "example.com", "[::]"]:
            with self.subTest(addr=addr), self.assertRaises(nginx_conf.ConfigError):
                render(listen=(addr, 443))
        for addr in ["127.0.0.1", "127.1.2.3", "localhost", "[::1]"]:
            with self.subTest(addr=addr):
                self.assertIn(f"listen {addr}:8443 ssl;", render(listen=(addr, 8443)))
        self.assertIn("listen 0.0.0.0:443 ssl;", render(listen=("0.0.0.0", 443), public=True))

    def test_listen_argument(self):
        self.assertEqual(nginx_conf.parse_listen("127.0.0.1:9"), ("127.0.0.1", 9))
        self.assertEqual(nginx_conf.parse_listen("[::1]:443"), ("[::1]", 443))
        for bad in ["127.0.0.1", "127.0.0.1:0", "127.0.0.1:70000", "a b:1"]:
            with self.subTest(bad=bad), self.assertRaises(nginx_conf.ConfigError):
                nginx_conf.parse_listen(bad)


@unittest.skipUnless(os.environ.get("BQ_NGINX") or shutil.which("nginx"), "nginx is not installed")
class DeploymentForm(unittest.TestCase):
    def test_nginx_accepts_the_public_configuration(self):
        nginx = os.environ.get("BQ_NGINX") or shutil.which("nginx")
        with tempfile.TemporaryDirectory() as tmp:
            tmp = Path(tmp)
            subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-subj", "/CN=data.example", "-days", "2", "-keyout", tmp / "k.pem",
                            "-out", tmp / "c.pem"], check=True, capture_output=True)
            (tmp / "run/logs").mkdir(parents=True)
            (tmp / "run/temp").mkdir()
            (tmp / "content").mkdir()
            text = render(content=str(tmp / "content"), cert=str(tmp / "c.pem"), key=str(tmp / "k.pem"),
                          run_dir=str(tmp / "run"), listen=("0.0.0.0", 443), public=True,
                          user="nobody nogroup" if os.geteuid() == 0 else None,
                          access_log=str(tmp / "run/logs/access.log"))
            (tmp / "nginx.conf").write_text(text)
            r = subprocess.run([nginx, "-t", "-p", tmp / "run", "-c", tmp / "nginx.conf",
                                "-e", tmp / "run/logs/error.log"], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)


if __name__ == "__main__":
    unittest.main()
