"""The Debian package in dist/: what it declares, where it puts each file, and the bar started from
the package unpacked with `dpkg -x` on a virtual display of its own, set up the way the README tells
a user to: with the package's settings alone, or a copy of them in $XDG_CONFIG_HOME/brivel/."""
import configparser
import gzip
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image
from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from e2e import button_table, wait_for  # noqa: E402

SOURCE = pathlib.Path(os.environ.get("BRIVEL_SOURCE", pathlib.Path(__file__).resolve().parents[2]))
DEB = pathlib.Path(os.environ["BRIVEL_DEB"])
VERSION = os.environ["BRIVEL_VERSION"]
SKINS_DIR = os.environ["BRIVEL_SKINS_DIR"]  # where the package puts the skins, absolute
DATA_DIR = os.environ["BRIVEL_DATA_DIR"]  # the share folder compiled into the program
MAGENTA = (255, 0, 255)

# Where each file the desktop and the README count on must be, as a path inside the package.
PLACES = {
    "usr/bin/brivel": "the program, on PATH",
    "usr/bin/brivel-wayland": "the Wayland bar, which brivel starts from its own folder",
    "usr/bin/brivel-x11": "the X11 bar, which brivel or brivel-wayland starts from its own folder",
    "usr/share/applications/brivel.desktop": "the menu entry",
    "usr/share/brivel/autostart/brivel.desktop": "the autostart entry to copy into ~/.config/autostart",
    "etc/xdg/brivel/settings.ini": "every user's settings until they have their own in ~/.config/brivel",
    "usr/share/icons/hicolor/48x48/apps/brivel.png": "the icon the entries name",
    "usr/share/doc/brivel/copyright": "the licence",
    "usr/share/doc/brivel/changelog.gz": "the package's history",
    "usr/share/man/man1/brivel.1.gz": "the manual page",
    "usr/bin/brivel-skin": "the skin author's tool, on PATH",
    "usr/share/man/man1/brivel-skin.1.gz": "the skin tool's manual page",
}
BARS = ("usr/bin/brivel-wayland", "usr/bin/brivel-x11")
PROGRAMS = ("usr/bin/brivel", *BARS, "usr/bin/brivel-skin")


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, check=True, **kwargs).stdout


def tree(root):
    return {p.relative_to(root).as_posix() for p in root.rglob("*") if not p.is_dir()}


class Extracted(unittest.TestCase):
    """One `dpkg -x` of the package, shared by the cases of a class."""

    @classmethod
    def setUpClass(cls):
        if not DEB.is_file():
            raise AssertionError(f"{DEB} is missing: ./package.sh builds it")
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="brivel-deb-"))
        cls.root = cls.work / "root"
        run(["dpkg-deb", "-x", str(DEB), str(cls.root)])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)


class Contents(Extracted):
    def field(self, name):
        return run(["dpkg-deb", "--field", str(DEB), name]).strip()

    def test_control_names_the_package_version_and_machine(self):
        self.assertEqual(DEB.name, f"brivel_{VERSION}_{run(['dpkg', '--print-architecture']).strip()}.deb")
        self.assertEqual(self.field("Package"), "brivel")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), run(["dpkg", "--print-architecture"]).strip())

    def test_changelog_names_this_version_and_the_maintainer(self):
        changelog = self.root / "usr/share/doc/brivel/changelog.gz"
        parsed = run(["dpkg-parsechangelog", "-l", "-", "-S", "Version"],
                     input=gzip.decompress(changelog.read_bytes()).decode())
        self.assertEqual(parsed.strip(), VERSION)
        maintainer = run(["dpkg-parsechangelog", "-l", "-", "-S", "Maintainer"],
                         input=gzip.decompress(changelog.read_bytes()).decode())
        self.assertEqual(maintainer.strip(), self.field("Maintainer"))

    def needed(self, program):
        """The libraries a program of the package names (none for one linked statically), and where
        this system has each."""
        program = str(self.root / program)
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", run(["readelf", "-d", program]))
        if not needed:
            return [], {}
        found = run(["ldd", program])
        paths = dict(re.findall(r"^\s*(\S+) => (/\S+)", found, re.M))
        # The dynamic loader, named where a program calls into it, is listed by its path alone.
        paths.update((pathlib.PurePath(path).name, path) for path in re.findall(r"^\s*(/\S+) \(0x", found, re.M))
        return needed, paths

    def test_depends_names_the_package_of_every_library_the_programs_link(self):
        depends = {re.split(r"[\s(:]", d.strip())[0] for d in self.field("Depends").split(",")}
        needed, paths = {}, {}
        for program in PROGRAMS:
            names, found = self.needed(program)
            needed.update((name, program) for name in names)
            paths.update(found)
        self.assertTrue(any(name.startswith("libpng") for name in needed),
                        "the bars and the skin tool read PNG with libpng")
        # And the one the bar loads itself when a button is first pressed, from the system's library
        # folder.
        later = "libsystemd.so.0"
        for bar in BARS:
            self.assertIn(later.encode(), (self.root / bar).read_bytes(), bar)
        needed[later] = BARS[0]
        beside_libc = pathlib.Path(paths["libc.so.6"]).parent / later
        if beside_libc.exists():
            paths[later] = str(beside_libc)
        for name, program in needed.items():
            path = paths.get(name)
            if path is None:
                self.fail(f"{name} ({program}) is not found on this system")
            with self.subTest(library=name, program=program):
                owners = None
                # A merged /usr: dpkg knows each library under the one of its two paths it shipped.
                candidates = {path, re.sub(r"^/usr/lib/", "/lib/", path),
                              re.sub(r"^/lib/", "/usr/lib/", path)}
                for candidate in sorted(candidates):
                    found = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
                    if found.returncode == 0:
                        owners = {o.split(":")[0].strip() for o in found.stdout.split(": ")[0].split(",")}
                        break
                self.assertIsNotNone(owners, f"{path} belongs to no installed package")
                self.assertTrue(owners & depends,
                                f"{name} comes from {owners}; Depends is {sorted(depends)}")

    def test_each_bar_links_libpng_and_only_its_own_window_system(self):
        # The program on PATH only starts one of the bars: it loads nothing, so that it costs their
        # start one exec and no more.
        self.assertEqual(self.needed("usr/bin/brivel")[0], [])
        for bar, own, other in (("usr/bin/brivel-wayland", "libwayland-client", "libX"),
                                ("usr/bin/brivel-x11", "libX11", "libwayland")):
            with self.subTest(bar):
                names, _ = self.needed(bar)
                self.assertEqual([name for name in names if name.startswith(other)], [])
                self.assertTrue(any(name.startswith(own) for name in names), names)
                # Its PNG pictures, by libpng, which brings zlib along; the bar calls zlib itself
                # nowhere.
                self.assertTrue(any(name.startswith("libpng") for name in names), names)
                self.assertEqual([name for name in names if name.startswith("libz")], [])

    def test_each_file_is_where_the_system_looks_for_it(self):
        files = tree(self.root)
        for path, what in PLACES.items():
            with self.subTest(path=path):
                self.assertIn(path, files, what)
        for program in PROGRAMS:
            self.assertTrue(os.access(self.root / program, os.X_OK), program)
        owners = run(["dpkg-deb", "--contents", str(DEB)])
        self.assertNotRegex(owners, r"(?m)^\S+ (?!root/root )\S+ ", "every file belongs to root")
        strays = sorted(f for f in files if not f.startswith(("usr/bin/", "usr/share/", "etc/xdg/brivel/")))
        self.assertEqual(strays, [], "files outside /usr/bin, /usr/share and /etc/xdg/brivel")
        # What dpkg keeps of an administrator's changes on upgrade: everything the package has in /etc.
        with tempfile.TemporaryDirectory() as control:
            run(["dpkg-deb", "--control", str(DEB), control])
            conffiles = (pathlib.Path(control) / "conffiles").read_text().split()
        self.assertEqual(conffiles, ["/" + f for f in sorted(files) if f.startswith("etc/")])

    def test_shipped_skins_and_settings_are_the_repository_files(self):
        skins = self.root / SKINS_DIR.lstrip("/")
        self.assertEqual(tree(skins), tree(SOURCE / "skins"))
        for name in sorted(tree(SOURCE / "skins")):
            with self.subTest(file=name):
                self.assertEqual((skins / name).read_bytes(), (SOURCE / "skins" / name).read_bytes())
        self.assertEqual((self.root / "etc/xdg/brivel/settings.ini").read_bytes(),
                         (SOURCE / "settings.ini").read_bytes())

    def test_the_documents_the_manual_pages_and_the_readme_lead_to_are_in_the_package(self):
        files = tree(self.root)
        for page in ("brivel.1.gz", "brivel-skin.1.gz"):
            text = gzip.decompress((self.root / "usr/share/man/man1" / page).read_bytes()).decode()
            named = re.findall(r"/usr/share/doc/brivel/[\w./-]*\w", text)
            with self.subTest(page=page):
                self.assertNotEqual(named, [], "the page sends its reader to no document")
                self.assertEqual([path for path in named if path.lstrip("/") not in files], [])
        # The packaged README's links into docs/, and the pages' links to their pictures and each other.
        doc = self.root / "usr/share/doc/brivel"
        pages = [doc / "README.md", *sorted((doc / "docs").glob("*.md"))]
        self.assertGreater(len(pages), 1, "no docs/ pages beside the README")
        for page in pages:
            targets = re.findall(r"\]\(([^)#:]+)", page.read_text())
            ours = [t for t in targets if (t.startswith("docs/") if page.name == "README.md"
                                           else not t.startswith("../"))]
            with self.subTest(page=page.name):
                self.assertEqual([t for t in ours if not (page.parent / t).is_file()], [])

    def test_program_looks_for_installed_skins_where_the_package_puts_them(self):
        # With $XDG_DATA_DIRS unset the bar looks in brivel/skins of the share folder it names.
        self.assertEqual(SKINS_DIR, DATA_DIR + "/brivel/skins")
        self.assertTrue((self.root / SKINS_DIR.lstrip("/") / "default" / "bg.bmp").is_file())
        for bar in BARS:
            self.assertTrue(DATA_DIR.encode() + b"\0" in (self.root / bar).read_bytes(),
                            f"{bar} does not name {DATA_DIR}: it is not built for the package's folders")

    def test_desktop_entries_are_valid_and_start_the_packaged_program(self):
        icons = self.root / "usr/share/icons/hicolor"
        for entry in ("usr/share/applications/brivel.desktop", "usr/share/brivel/autostart/brivel.desktop"):
            with self.subTest(entry=entry):
                path = self.root / entry
                checked = subprocess.run(["desktop-file-validate", str(path)], capture_output=True,
                                         text=True)
                self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
                ini = configparser.ConfigParser(interpolation=None)
                ini.optionxform = str
                ini.read(path, encoding="utf-8")
                fields = ini["Desktop Entry"]
                self.assertEqual(fields["Exec"].split()[0], "brivel")
                self.assertTrue((self.root / "usr/bin" / fields["Exec"].split()[0]).is_file())
                self.assertTrue(list(icons.glob(f"*/apps/{fields['Icon']}.png")), "its icon is not shipped")
                self.assertNotEqual(fields.get("Hidden", "false"), "true")
        for icon in sorted(icons.glob("*/apps/brivel.png")):
            with self.subTest(icon=icon.parent.parent.name):
                with Image.open(icon) as image:
                    self.assertEqual(f"{image.width}x{image.height}", icon.parent.parent.name)


class Screen:
    """An Xvfb of the test's own and a connection to it."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp"], pass_fds=(write_end,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.xvfb.kill()
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number
        self.d = display.Display(self.name)
        self.root = self.d.screen().root

    def close(self):
        self.d.close()
        self.xvfb.terminate()
        self.xvfb.wait(timeout=30)

    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()

    def shown_windows(self):
        """(x, y, width, height) of each top-level window that is mapped."""
        out = []
        for w in self.root.query_tree().children:
            try:
                if w.get_attributes().map_state == X.IsViewable:
                    g = w.get_geometry()
                    out.append((g.x, g.y, g.width, g.height))
            except Exception:  # the window went away between the two requests
                pass
        return out

    def pixels(self, left, top, width, height):
        image = self.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        data, stride = image.data, len(image.data) // height
        return [[(data[y * stride + 4 * x + 2], data[y * stride + 4 * x + 1], data[y * stride + 4 * x])
                 for x in range(width)] for y in range(height)]


def skin_expectation(folder):
    """The background's size and, for each of its pixels that no button covers and that is not
    see-through, the colour the screen must show and how far off a channel may be. An alpha skin
    shows, with no compositor on the screen, the colours of its pixels of alpha 128 or more; they
    come back from premultiplied values, so a channel may be a step off."""
    with Image.open(folder / "bg.bmp") as image:
        rgba = image.convert("RGBA")
        alpha = [a for *_, a in rgba.getdata()]
        alpha_skin = image.mode == "RGBA" and set(alpha) - {0} and set(alpha) - {255}
        bg = rgba.convert("RGB")
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str
    ini.read(folder / "skin.ini", encoding="ascii")
    covered = []
    for b in button_table.BUTTONS:
        with Image.open(folder / b.bitmap) as strip:
            w, h = strip.width // 2, strip.height
        x, y = int(ini["pos"][b.key_x]), int(ini["pos"][b.key_y])
        covered.append((x, y, x + w, y + h))
    expected = {}
    for y in range(bg.height):
        for x in range(bg.width):
            colour = bg.getpixel((x, y))
            if any(l <= x < r and t <= y < b for l, t, r, b in covered):
                continue
            if alpha_skin:
                if alpha[y * bg.width + x] >= 128:
                    expected[(x, y)] = (colour, 1)
            elif colour != MAGENTA:
                expected[(x, y)] = (colour, 0)
    return bg.size, expected


class Runs(Extracted):
    def test_bar_starts_from_the_unpacked_package_with_the_shipped_settings(self):
        skins = self.root / SKINS_DIR.lstrip("/")
        for skin in sorted(p.name for p in skins.iterdir()):
            with self.subTest(skin=skin):
                self.check_shows(skin)

    def test_bar_starts_with_no_settings_of_the_users_own(self):
        self.check_shows(None)

    def test_the_skin_tool_finds_the_shipped_skins_by_name(self):
        home = pathlib.Path(tempfile.mkdtemp(dir=self.work, prefix="home-tool-"))
        skins = self.root / SKINS_DIR.lstrip("/")
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                   XDG_CONFIG_DIRS=str(self.root / "etc/xdg"), XDG_DATA_HOME=str(home / ".local/share"),
                   XDG_DATA_DIRS=str(self.root / DATA_DIR.lstrip("/")))
        for skin in sorted(p.name for p in skins.iterdir()):
            with self.subTest(skin=skin):
                out = home / f"{skin}.png"
                done = subprocess.run([str(self.root / "usr/bin/brivel-skin"), "preview", skin, str(out)],
                                      env=env, cwd=str(home), capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertIn(str(skins / skin), done.stdout.splitlines()[0])
                with Image.open(out) as picture, Image.open(SOURCE / "docs" / f"skin-{skin}.png") as readme:
                    self.assertEqual(list(picture.convert("RGB").getdata()),
                                     list(readme.convert("RGB").getdata()),
                                     f"the packaged tool's preview of {skin} is not the one in docs/")

    def check_shows(self, skin):
        """Starts the packaged bar with `skin` chosen in the user's settings, or with none of the
        user's own (None): then the package's settings in the system folder choose."""
        home = pathlib.Path(tempfile.mkdtemp(dir=self.work, prefix=f"home-{skin}-"))
        config = home / ".config" / "brivel"
        config.mkdir(parents=True)
        system = self.root / "etc/xdg"
        text = (system / "brivel/settings.ini").read_text()
        left = int(re.search(r"(?m)^x=(\d+)", text).group(1))
        # The unpacked share folder stands in for /usr/share through $XDG_DATA_DIRS.
        if skin is None:
            skin = re.search(r"(?m)^skin=(.*)$", text).group(1).strip()
        else:
            # The README's step: the shipped settings copied into place, then the skin chosen in it.
            (config / "settings.ini").write_text(re.sub(r"(?m)^skin=.*$", f"skin={skin}", text))
        (size, expected) = skin_expectation(self.root / SKINS_DIR.lstrip("/") / skin)
        runtime = home / "run"
        runtime.mkdir(mode=0o700)
        env = {k: v for k, v in os.environ.items() if k not in ("DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "WAYLAND_DISPLAY")}
        screen = Screen()
        try:
            screen.move(left + size[0] // 2, 1)  # the pointer rests on the bar: it stays shown
            env.update(DISPLAY=screen.name, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                       XDG_CONFIG_DIRS=str(system), XDG_DATA_HOME=str(home / ".local/share"),
                       XDG_DATA_DIRS=str(self.root / DATA_DIR.lstrip("/")), XDG_RUNTIME_DIR=str(runtime))
            with open(home / "stderr.txt", "w") as err:
                bar = subprocess.Popen([str(self.root / "usr/bin/brivel")], env=env, cwd=str(home),
                                       stdout=subprocess.DEVNULL, stderr=err)
            try:
                placed = (left, 0) + size

                def shown():
                    if bar.poll() is not None:
                        raise AssertionError(f"the bar ended ({bar.returncode}): "
                                             f"{(home / 'stderr.txt').read_text()}")
                    return placed in screen.shown_windows()
                wait_for(shown, 20, f"a {size[0]}x{size[1]} window at ({left}, 0)")

                def painted():
                    rows = screen.pixels(left, 0, *size)
                    return [p for p, (colour, off) in expected.items()
                            if max(abs(a - b) for a, b in zip(rows[p[1]][p[0]], colour)) > off] or None
                try:
                    wait_for(lambda: not painted(), 10, "the background on screen")
                except AssertionError:
                    wrong = painted() or []
                    raise AssertionError(f"{len(wrong)} background pixels differ, "
                                         f"e.g. at {wrong[:3]}") from None
            finally:
                bar.kill()
                bar.wait()
        finally:
            screen.close()


if __name__ == "__main__":
    unittest.main()
