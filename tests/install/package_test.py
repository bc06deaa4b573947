#!/usr/bin/python3
"""The Debian package, made by CPack from this build tree and checked as Debian and a
user see it: its files and control fields, lintian's verdict, the programs run from the
unpacked package and, as root with apt, installed and removed again.

Usage: package_test.py CPACK BUILD_DIR VEXMO_CLI VERSION
"""
import fcntl
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CPACK = BUILD_DIR = EXE = VERSION = None
APP_ID = "io.github.vexmo.vexmo"


def run(args, **options):
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **options)


def expected_files():
    return {
        "usr/bin/vexmo": 0o755,
        "usr/bin/vexmo-cli": 0o755,
        "usr/share/vexmo/Vexmo Help.html": 0o644,
        f"usr/share/applications/{APP_ID}.desktop": 0o644,
        f"usr/share/metainfo/{APP_ID}.metainfo.xml": 0o644,
        f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg": 0o644,
        f"usr/share/icons/hicolor/48x48/apps/{APP_ID}.png": 0o644,
        f"usr/share/icons/hicolor/128x128/apps/{APP_ID}.png": 0o644,
        "usr/share/man/man1/vexmo.1.gz": 0o644,
        "usr/share/man/man1/vexmo-cli.1.gz": 0o644,
        "usr/share/bash-completion/completions/vexmo-cli": 0o644,
        "usr/share/zsh/vendor-completions/_vexmo-cli": 0o644,
        "usr/share/fish/vendor_completions.d/vexmo-cli.fish": 0o644,
        "usr/share/doc/vexmo/copyright": 0o644,
        "usr/share/doc/vexmo/changelog.gz": 0o644,
        "usr/share/lintian/overrides/vexmo": 0o644,
    }


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="vexmo-package-")
        result = run([CPACK, "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
                      "-B", cls.work])
        if result.returncode != 0:
            raise AssertionError(f"cpack failed:\n{result.stdout}{result.stderr}")
        cls.debs = glob.glob(os.path.join(cls.work, "*.deb"))
        cls.deb = cls.debs[0] if len(cls.debs) == 1 else None
        cls.root = os.path.join(cls.work, "root")
        if cls.deb:
            subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def setUp(self):
        self.assertEqual([os.path.basename(d) for d in self.debs],
                         [f"vexmo_{VERSION}_amd64.deb"])

    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name]).stdout.strip()

    def test_every_file_in_its_place(self):
        listing = run(["dpkg-deb", "--contents", self.deb]).stdout
        files = {}
        for line in listing.splitlines():
            # drwxr-xr-x root/root  0 2026-12-18 19:34 ./usr/share/
            mode, owner, _, _, _, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            self.assertTrue(path.startswith("./usr/"), line)
            if mode.startswith("-"):
                files[path[2:]] = mode
        expected = expected_files()
        self.assertEqual(set(files), set(expected))
        for path, permissions in expected.items():
            with self.subTest(path):
                self.assertEqual(files[path], "-" + "".join(
                    letter if permissions & (1 << (8 - i)) else "-"
                    for i, letter in enumerate("rwxrwxrwx")))

    def test_the_binaries_are_stripped(self):
        for program in ("vexmo", "vexmo-cli"):
            with self.subTest(program):
                sections = run(["readelf", "--section-headers", "--wide",
                                os.path.join(self.root, "usr/bin", program)]).stdout
                self.assertIn(".text", sections)
                self.assertNotRegex(sections, r"\.symtab|\.debug_")

    def test_the_control_fields(self):
        self.assertEqual(self.field("Package"), "vexmo")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), "amd64")
        self.assertEqual(self.field("Section"), "science")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<> ]+@[^@<> ]+>$")
        description = self.field("Description").split("\n")
        self.assertEqual(description[0], "plan experimental designs with random orders")
        self.assertGreater(len(description), 3, "an extended description follows")
        self.assertTrue(all(line.startswith(" ") and len(line) <= 80
                            for line in description[1:]), description)

    def test_the_dependencies_are_the_run_time_libraries_the_programs_link(self):
        depends = [entry.split(" ")[0] for entry in self.field("Depends").split(", ")]
        # Found by dpkg-shlibdeps: it names the Qt libraries the desktop program links.
        self.assertLessEqual({"libc6", "libstdc++6", "libqt6core6", "libqt6widgets6",
                              "libqt6printsupport6"}, set(depends))
        for package in depends:
            with self.subTest(package):
                self.assertFalse(package.endswith("-dev"))
                files = run(["dpkg-query", "--listfiles", package]).stdout
                self.assertRegex(files, r"/lib[^/\n]*\.so\.[0-9]", "a run-time library")

    def test_lintian_reports_no_error_or_warning(self):
        result = run(["lintian", "--fail-on", "error,warning", self.deb])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ")

    def test_the_unpacked_programs_run(self):
        cli = os.path.join(self.root, "usr/bin/vexmo-cli")
        result = run([cli, "--version"])
        self.assertEqual((result.returncode, result.stdout), (0, f"vexmo-cli {VERSION}\n"))
        design = ["split-plot", "--participants", "3", "--between", "Group=2", "--within",
                  "Time=3", "--seed", "42"]
        packaged, built = run([cli] + design), run([EXE] + design)
        self.assertEqual(packaged.returncode, 0, packaged.stderr)
        self.assertIn("Split Plot Design", packaged.stdout)
        self.assertEqual(packaged.stdout, built.stdout, "the build's own listing")
        desktop = run([os.path.join(self.root, "usr/bin/vexmo"), "--version"],
                      env={k: v for k, v in os.environ.items()
                           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")})
        self.assertEqual((desktop.returncode, desktop.stdout), (0, f"Vexmo {VERSION}\n"),
                         desktop.stderr)

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("apt-get"), "needs root and apt")
    def test_installed_with_apt_and_removed_again(self):
        if run(["dpkg-query", "-W", "-f=${Status}", "vexmo"]).stdout.endswith(" installed"):
            self.skipTest("a vexmo package is installed on this machine; it stays untouched")
        # Other test runs on this machine install the same package: one at a time.
        with open(os.path.join(tempfile.gettempdir(), "vexmo-package-test.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            apt = ["apt-get", "-y", "-q", "--no-install-recommends",
                   "-o", "DPkg::Lock::Timeout=300"]
            environment = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
            result = run(apt + ["install", self.deb], env=environment)
            try:
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                headless = {k: v for k, v in environment.items()
                            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
                for program, answer in (("vexmo-cli", f"vexmo-cli {VERSION}\n"),
                                        ("vexmo", f"Vexmo {VERSION}\n")):
                    with self.subTest(program):
                        self.assertEqual(shutil.which(program, path="/usr/bin"),
                                         f"/usr/bin/{program}")
                        ran = run([f"/usr/bin/{program}", "--version"], env=headless)
                        self.assertEqual((ran.returncode, ran.stdout), (0, answer), ran.stderr)
                if shutil.which("man"):
                    found = run(["man", "-w", "vexmo"])
                    self.assertEqual(found.stdout.strip(), "/usr/share/man/man1/vexmo.1.gz")
            finally:
                removed = run(apt + ["purge", "vexmo"], env=environment)
            self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
            self.assertFalse(os.path.exists("/usr/bin/vexmo-cli"))
            self.assertFalse(os.path.exists("/usr/share/doc/vexmo"))
            status = run(["dpkg-query", "-W", "-f=${Status}", "vexmo"]).stdout
            self.assertFalse(status.endswith(" installed"), status)


if __name__ == "__main__":
    CPACK, BUILD_DIR, EXE, VERSION = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1], verbosity=2)
