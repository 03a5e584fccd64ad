"""deploy/nginx-run.sh: a second start reloads the running server, stop is clean and repeatable, a stale pid
file is not mistaken for the server."""
import os
import shutil
import socket
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
RUN = ROOT / "deploy/nginx-run.sh"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def answers(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


@unittest.skipUnless(os.environ.get("BQ_NGINX") or shutil.which("nginx") or Path("/usr/sbin/nginx").exists(),
                     "nginx is not installed")
class RunScript(unittest.TestCase):
    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="brenquist-nginx-run-"))
        self.tmp.chmod(0o755)
        self.run_dir = self.tmp / "run"
        (self.tmp / "content").mkdir()
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-subj", "/CN=localhost", "-days", "2", "-keyout", self.tmp / "k.pem",
                        "-out", self.tmp / "c.pem"], check=True, capture_output=True)
        self.port = free_port()

    def tearDown(self):
        self.script("stop")
        shutil.rmtree(self.tmp, ignore_errors=True)

    def script(self, *args):
        extra = []
        if args[0] == "start":
            extra = ["--content", self.tmp / "content", "--cert", self.tmp / "c.pem", "--key", self.tmp / "k.pem",
                     "--listen", f"127.0.0.1:{self.port}", "--workers", "1"]
        return subprocess.run(["bash", RUN, args[0], self.run_dir, *args[1:], *extra], capture_output=True,
                              text=True, timeout=60)

    def pid(self):
        return int((self.run_dir / "nginx.pid").read_text())

    def test_start_reload_stop(self):
        first = self.script("start")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertTrue(answers(self.port))
        pid = self.pid()
        self.assertEqual(self.script("status").stdout.strip(), f"running (pid {pid})")
        again = self.script("start")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertIn("reloaded", again.stdout)
        self.assertEqual(self.pid(), pid, "the running server is reused")
        self.assertTrue(answers(self.port))
        stop = self.script("stop")
        self.assertEqual(stop.returncode, 0, stop.stderr)
        self.assertFalse(answers(self.port))
        self.assertFalse((self.run_dir / "nginx.pid").exists())
        status = self.script("status")
        self.assertEqual((status.returncode, status.stdout.strip()), (3, "stopped"))
        self.assertEqual(self.script("stop").returncode, 0, "stopping a stopped server is fine")
        for sub in ("logs", "temp"):
            self.assertTrue((self.run_dir / sub).is_dir())

    def test_the_configuration_is_written_again_only_when_its_inputs_change(self):
        conf = self.run_dir / "nginx.conf"
        self.assertEqual(self.script("start").returncode, 0)
        written = conf.stat().st_mtime_ns
        again = self.script("start")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(conf.stat().st_mtime_ns, written, "the same options keep the configuration")
        # a renewed certificate, then other options: written again each time, and the server still answers
        later = written + 2_000_000_000
        os.utime(self.tmp / "c.pem", ns=(later, later))
        self.assertEqual(self.script("start").returncode, 0)
        self.assertGreater(conf.stat().st_mtime_ns, written)
        written = conf.stat().st_mtime_ns
        self.assertEqual(self.script("start", "--access-log", self.tmp / "access.log").returncode, 0)
        self.assertNotEqual(conf.stat().st_mtime_ns, written)
        self.assertIn(str(self.tmp / "access.log"), conf.read_text())
        self.assertTrue(answers(self.port))

    def test_a_stale_pid_file_is_not_the_server(self):
        self.run_dir.mkdir()
        sleeper = subprocess.Popen(["sleep", "30"])
        try:
            (self.run_dir / "nginx.pid").write_text(f"{sleeper.pid}\n")
            self.assertEqual(self.script("status").returncode, 3)
            self.assertEqual(self.script("stop").returncode, 0)
            self.assertIsNone(sleeper.poll(), "another program named by the pid file is left alone")
            (self.run_dir / "nginx.pid").write_text(f"{sleeper.pid}\n")
            start = self.script("start")
            self.assertEqual(start.returncode, 0, start.stderr)
            self.assertNotEqual(self.pid(), sleeper.pid)
            self.assertTrue(answers(self.port))
        finally:
            sleeper.kill()
            sleeper.wait()

    def test_a_taken_port_is_reported(self):
        with socket.socket() as other:
            other.bind(("127.0.0.1", self.port))
            other.listen()
            start = self.script("start")
        self.assertEqual(start.returncode, 1)
        self.assertIn("taken by another program", start.stderr)
        self.assertEqual(self.script("status").returncode, 3)


if __name__ == "__main__":
    unittest.main()
