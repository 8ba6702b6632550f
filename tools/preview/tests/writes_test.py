"""tolix-preview's outputs lose nothing: a run that is interrupted, or whose write fails, leaves
every earlier file byte for byte and removes only its own temporary files; a device or a FIFO
is written to and never replaced or removed; a failed write names its option, exit code 2.

Usage: writes_test.py TOOL [unittest arguments, e.g. a test class name]

Standard library only. The full filesystem is a small tmpfs the test mounts, which needs root
(CI runs as root); elsewhere that case is skipped and a directory made unwritable stands in.
"""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import unittest

TOOL = None
# Runs that take a minute or more, so that an interrupt lands in the middle of them.
LONG_PUPILS = ["pupils", "--pupil-rays", "1001", "--band", "0.6:0.9:100"]
LONG_BEAM = ["--rays", "2001"]


def run(arguments, folder, **kw):
    return subprocess.run([TOOL, *arguments], capture_output=True, cwd=folder, timeout=120, **kw)


def contents(folder):
    """Every file of the folder, by name, with its bytes."""
    found = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and not os.path.islink(path):
            with open(path, "rb") as f:
                found[name] = f.read()
        else:
            found[name] = None
    return found


class Interrupts(unittest.TestCase):
    """Ctrl-C in the middle of a long run: exit 130, every earlier file as it was, no temporary left."""

    cases = [
        ("the pupils, each output a file", LONG_PUPILS, ["-o", "p.svg", "--json", "p.json", "--csv", "p.csv"]),
        # The beam's CSV of every ray is written as the rays are traced.
        ("the beam and its CSV", LONG_BEAM, ["-o", "b.svg", "--csv", "rays.csv"]),
    ]

    def test_an_interrupted_run_replaces_nothing(self):
        for name, long_run, outputs in self.cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                earlier = [a for a in long_run if a == "pupils"] + outputs
                self.assertEqual(run(earlier, folder).returncode, 0)
                before = contents(folder)
                child = subprocess.Popen([TOOL, *long_run, *outputs], cwd=folder, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE)
                # A long run states its size first, after its outputs are open.
                stated = child.stderr.readline().decode()
                self.assertRegex(stated, r"^tolix-preview: .*: about .* (rays|module calls), some .*; Ctrl-C stops it")
                self.assertNotEqual(contents(folder).keys(), before.keys(), "its temporaries stand beside the files")
                child.send_signal(signal.SIGINT)
                out, err = child.communicate(timeout=60)
                self.assertEqual(child.returncode, 130, err)
                self.assertEqual(err.decode(), "tolix-preview: interrupted: no output was written\n")
                self.assertEqual(out, b"")
                self.assertEqual(contents(folder), before, "every file as it was, and nothing beside them")


# A run whose outputs are small, and quick.
QUICK = ["pupils", "--pupil-rays", "21"]


class FailedWrites(unittest.TestCase):
    """A write that fails: one line naming the option and the path, exit 2, the earlier file as it was."""

    def assertRefused(self, p, option, path, reason):
        self.assertEqual(p.returncode, 2, p.stderr)
        self.assertEqual(p.stderr.decode(), f"tolix-preview: --{option} {path}: cannot write: {reason}\n")

    def test_a_full_filesystem(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small tmpfs needs root")
        with tempfile.TemporaryDirectory() as folder:
            full = os.path.join(folder, "full")
            os.mkdir(full)
            if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", full]).returncode != 0:
                self.skipTest("this machine does not let the test mount a tmpfs")
            try:
                target = os.path.join(full, "p.json")
                self.assertEqual(run([*QUICK, "-o", "p.svg", "--json", target], folder).returncode, 0)
                with open(os.path.join(full, "filler"), "wb", buffering=0) as f:
                    try:
                        while True:
                            f.write(b"\0" * 4096)
                    except OSError:
                        pass
                before = contents(full)
                p = run([*QUICK, "--angle-b1", "3", "-o", "p.svg", "--json", target], folder)
                self.assertRefused(p, "json", target, "No space left on device")
                self.assertEqual(contents(full), before)
            finally:
                subprocess.run(["umount", full], check=True)

    def test_a_directory_that_cannot_be_written(self):
        if os.geteuid() == 0:
            self.skipTest("root writes into a directory whatever its permissions")
        with tempfile.TemporaryDirectory() as folder:
            target = os.path.join(folder, "p.json")
            self.assertEqual(run([*QUICK, "-o", "p.svg", "--json", target], folder).returncode, 0)
            before = contents(folder)
            os.chmod(folder, 0o555)
            try:
                p = run([*QUICK, "-o", os.devnull, "--json", target], folder)
                self.assertRefused(p, "json", target, "Permission denied")
            finally:
                os.chmod(folder, 0o755)
            self.assertEqual(contents(folder), before)

    def test_a_full_standard_output(self):
        with tempfile.TemporaryDirectory() as folder, open("/dev/full", "wb") as full:
            for arguments, said in [
                ([*QUICK, "--json", "-"], "tolix-preview: --json -: cannot write: No space left on device\n"),
                ([*QUICK, "--csv", "-"], "tolix-preview: --csv -: cannot write: No space left on device\n"),
                # The report, when no output goes to standard output.
                (QUICK, "tolix-preview: standard output: cannot write: No space left on device\n"),
            ]:
                with self.subTest(arguments):
                    p = subprocess.run([TOOL, *arguments], stdout=full, stderr=subprocess.PIPE, cwd=folder,
                                       timeout=60)
                    self.assertEqual(p.returncode, 2)
                    self.assertEqual(p.stderr.decode(), said)

    def test_a_bad_path_stops_before_any_work_and_touches_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            os.mkdir(os.path.join(folder, "a directory"))
            with open(os.path.join(folder, "p.svg"), "wb") as f:
                f.write(b"the last good picture")
            before = contents(folder)
            for arguments, option, path, reason in [
                (["--json", "no/such/folder/p.json"], "json", "no/such/folder/p.json", "No such file or directory"),
                (["--csv", "a directory"], "csv", "a directory", "Is a directory"),
                (["--json", "./p.svg"], "json", "./p.svg", "--output writes the same file"),
            ]:
                with self.subTest(arguments):
                    # The long run would take minutes: refused first, it takes none.
                    p = run([*LONG_PUPILS, "-o", "p.svg", *arguments], folder)
                    self.assertRefused(p, option, path, reason)
                    self.assertEqual(contents(folder), before)

    def test_a_replaced_file_keeps_its_permissions(self):
        with tempfile.TemporaryDirectory() as folder:
            target = os.path.join(folder, "p.json")
            with open(target, "wb") as f:
                f.write(b"{}")
            os.chmod(target, 0o640)
            self.assertEqual(run([*QUICK, "-o", os.devnull, "--json", target], folder).returncode, 0)
            self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o640)
            with open(target, "rb") as f:
                self.assertTrue(f.read().startswith(b'{"module"'))
            self.assertEqual(sorted(os.listdir(folder)), ["p.json"])


class Devices(unittest.TestCase):
    """A path that is not a file (a FIFO standing in for a device) is written to, never replaced or removed."""

    def test_a_fifo_is_written_and_stays(self):
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "fifo")
            os.mkfifo(fifo)
            got = []

            def read_all():
                with open(fifo, "rb") as f:
                    got.append(f.read())

            reader = threading.Thread(target=read_all)
            reader.start()
            p = run([*QUICK, "-o", os.devnull, "--json", fifo], folder)
            reader.join(timeout=60)
            self.assertEqual(p.returncode, 0, p.stderr)
            self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the FIFO is still there")
            self.assertEqual(run([*QUICK, "-o", os.devnull, "--json", "p.json"], folder).returncode, 0)
            with open(os.path.join(folder, "p.json"), "rb") as f:
                self.assertEqual(got, [f.read()], "the reader got the JSON whole")

    def test_a_fifo_of_a_stopped_run_stays(self):
        # Interrupted while the FIFO waits for its reader: nothing written, the FIFO in place.
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "fifo")
            os.mkfifo(fifo)
            child = subprocess.Popen([TOOL, *QUICK, "-o", "p.svg", "--json", fifo], cwd=folder,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                child.wait(timeout=1.0)
            except subprocess.TimeoutExpired:
                pass
            child.send_signal(signal.SIGINT)
            out, err = child.communicate(timeout=60)
            self.assertEqual(child.returncode, 130, err)
            self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
            self.assertEqual(sorted(os.listdir(folder)), ["fifo"], "no picture, no temporary")


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
