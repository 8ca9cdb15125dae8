"""The release zips in dist/: what each holds, what its programs are built as, and the bar run from
the unpacked folder under Wine, as a user would run it from a folder such as Program Files."""
import configparser
import hashlib
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

from PIL import Image

TESTS = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(TESTS / "support"))
sys.path.insert(0, str(TESTS / "e2e"))
import e2e  # noqa: E402
from driver import IDS, Player  # noqa: E402  (the stand-in player and its log)

VERSION = os.environ.get("BRIVEL_VERSION", "")
SOURCE = pathlib.Path(os.environ.get("BRIVEL_SOURCE", TESTS.parent))
DIST = pathlib.Path(os.environ.get("BRIVEL_DIST", SOURCE / "dist"))
FOLDER = f"brivel-{VERSION}"

# What tells the two builds apart: their tools, the PE format, the manifest's processor, and the
# folder of the Wine prefix that holds the system DLLs of that width.
PLATFORMS = {
    "win64": {"tools": "x86_64-w64-mingw32", "format": "pei-x86-64", "arch": "amd64", "system": "system32"},
    "win32": {"tools": "i686-w64-mingw32", "format": "pei-i386", "arch": "x86", "system": "syswow64"},
}

# The text files a user opens, from their sources, with Windows line ends.
TEXTS = {"settings.ini": "settings.ini", "README.txt": "packaging/README.txt", "LICENSE": "LICENSE"}


def programs():
    names = ["brivel.exe"]
    if os.environ.get("BRIVEL_SKIN_SHIPS") == "1":
        names.append("brivel-skin.exe")
    return names


def crlf(blob):
    return blob.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def unpack_into_program_files(zip_path):
    """A Desktop install step: the zip unpacked under a path with spaces and letters beyond ASCII."""
    def install(session_dir):
        target = pathlib.Path(session_dir) / "Program Files" / "brivel Grün ü"
        target.mkdir(parents=True)
        with zipfile.ZipFile(zip_path) as z:
            z.extractall(target)
        return target / FOLDER
    return install


def read_rgb(path):
    """(width, height, rows) of an image; rows[y][x] = (r, g, b), y = 0 the top row."""
    with Image.open(path) as image:
        rgb = image.convert("RGB")
    pixels = rgb.load()
    return rgb.width, rgb.height, [[pixels[x, y] for x in range(rgb.width)] for y in range(rgb.height)]


class ShippedSkin:
    """The skin that settings.ini names, read from the unpacked folder: where its buttons sit and
    what the screen should show over a bar whose top-left corner is at (left, 0)."""

    def __init__(self, app):
        settings = configparser.ConfigParser()
        settings.read(app / "settings.ini", encoding="ascii")
        self.left = int(settings["pos"]["x"])
        folder = app / "skins" / settings["gen"]["skin"]
        ini = configparser.ConfigParser()
        ini.optionxform = str
        ini.read(folder / "skin.ini", encoding="ascii")
        self.width, self.height, self.bg = read_rgb(folder / "bg.bmp")
        self.buttons = {}
        for b in e2e.button_table.BUTTONS:
            width, height, rows = read_rgb(folder / b.bitmap)
            x, y = int(ini["pos"][b.key_x]), int(ini["pos"][b.key_y])
            self.buttons[b.name] = (x, y, width // 2, height, rows)

    def rect(self):
        return [self.left, 0, self.left + self.width, self.height]

    def button_at(self, rx, ry):
        for name in reversed(e2e.BUTTONS):  # the last made is drawn first: next is on top
            x, y, w, h, rows = self.buttons[name]
            if x <= rx < x + w and y <= ry < y + h:
                return name, rows[ry - y][rx - x]
        return None, None

    def looks(self, x, y):
        rx, ry = x - self.left, y
        name, colour = self.button_at(rx, ry)
        part = f"{name} button" if name else "background"
        if not name:
            colour = self.bg[ry][rx]
        if colour == e2e.MAGENTA:
            return e2e.backdrop(x, y), part + ", magenta"
        return colour, part

    def centre(self, name):
        x, y, w, h, _ = self.buttons[name]
        return self.left + x + w // 2, y + h // 2

    def background_spot(self):
        """A screen point on the bar's own background, with background all around it."""
        def plain(rx, ry):
            return self.button_at(rx, ry)[0] is None and self.bg[ry][rx] != e2e.MAGENTA
        for ry in range(1, self.height - 1):
            for rx in range(1, self.width - 1):
                if all(plain(rx + dx, ry + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                    return self.left + rx, ry
        raise AssertionError("the shipped skin shows no background to double-click")


class Package:
    """The checks of one zip; a TestCase per platform below."""
    platform = None

    @classmethod
    def setUpClass(cls):
        cls.facts = PLATFORMS[cls.platform]
        cls.zip = DIST / f"{FOLDER}-{cls.platform}.zip"
        if not VERSION or not cls.zip.is_file():
            raise AssertionError(f"{cls.zip} is missing: run ./package.sh (./test.sh does)")

    def read(self, name):
        with zipfile.ZipFile(self.zip) as z:
            return z.read(f"{FOLDER}/{name}")

    def extracted(self, name):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        path = folder / name
        path.write_bytes(self.read(name))
        return path

    def tool(self, name, *args):
        """Runs the platform's binutils tool; one that cannot read the file fails the test."""
        command = [f"{self.facts['tools']}-{name}", *map(str, args)]
        result = subprocess.run(command, capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            self.fail(f"{' '.join(command)}: {result.stderr.strip()}")
        return result.stdout

    def test_the_zip_holds_one_folder_of_the_programs_settings_every_skin_and_the_notes(self):
        with zipfile.ZipFile(self.zip) as z:
            names = [i.filename for i in z.infolist() if not i.is_dir()]
        outside = [n for n in names if not n.startswith(FOLDER + "/")]
        self.assertEqual(outside, [], f"everything belongs in {FOLDER}/")
        skins = {"skins/" + p.relative_to(SOURCE / "skins").as_posix(): p
                 for p in (SOURCE / "skins").rglob("*") if p.is_file()}
        self.assertTrue(skins, "no skins in the sources")
        wanted = set(programs()) | set(TEXTS) | set(skins)
        self.assertEqual(sorted(n[len(FOLDER) + 1:] for n in names), sorted(wanted))

        for name, path in skins.items():
            self.assertEqual(self.read(name), path.read_bytes(), name)
        for name, source in TEXTS.items():
            text = (SOURCE / source).read_bytes().replace(b"@PROJECT_VERSION@", VERSION.encode())
            self.assertEqual(self.read(name), crlf(text), name)
        self.assertIn(f"brivel {VERSION}", self.read("README.txt").decode("utf-8"))

        built = pathlib.Path(os.environ[f"BRIVEL_EXE_{self.platform}"])
        self.assertTrue(built.is_file() and self.read("brivel.exe") == built.read_bytes(),
                        f"{self.zip.name} does not hold the brivel.exe built in {built.parent}: "
                        "run ./package.sh")
        sums = {}
        for line in (DIST / "SHA256SUMS").read_text().splitlines():
            digest, name = line.split(maxsplit=1)
            sums[name] = digest
        self.assertEqual(sums.get(self.zip.name), hashlib.sha256(self.zip.read_bytes()).hexdigest(),
                         "dist/SHA256SUMS")

    def test_the_programs_are_built_for_the_platform_and_import_only_system_dlls(self):
        system = pathlib.Path(os.environ["BRIVEL_WINE_BASE"]) / "drive_c" / "windows" / self.facts["system"]
        provided = {p.name.lower() for p in system.iterdir()}
        for name in programs():
            with self.subTest(program=name):
                dump = self.tool("objdump", "-p", self.extracted(name))
                self.assertRegex(dump, rf"file format {self.facts['format']}\n")
                dlls = re.findall(r"DLL Name: (\S+)", dump)
                self.assertIn("kernel32.dll", [d.lower() for d in dlls])
                self.assertEqual([d for d in dlls if d.lower() not in provided], [],
                                 f"DLLs that {self.facts['system']} lacks")

    def test_brivel_exe_carries_the_version_in_its_version_resource_and_manifest(self):
        rc = self.tool("windres", "-i", self.extracted("brivel.exe"), "-O", "rc")
        parts = (VERSION.split(".") + ["0"] * 4)[:4]
        for field in ("FILEVERSION", "PRODUCTVERSION"):
            self.assertRegex(rc, rf"\b{field} {', '.join(parts)}\n")
        for field in ("FileVersion", "ProductVersion"):
            self.assertIn(f'VALUE "{field}", "{VERSION}"', rc)
        # The manifest comes back as C string lines with doubled quotes.
        block = re.search(r"RT_MANIFEST \*/\nBEGIN\n(.*?)\nEND", rc, re.S)
        self.assertIsNotNone(block, "no manifest in brivel.exe")
        text = "".join(line.strip()[1:-1].replace('""', '"').replace("\\n", "\n")
                       for line in block.group(1).splitlines())
        identity = ET.fromstring(text).find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
        self.assertEqual((identity.get("version"), identity.get("processorArchitecture")),
                         (".".join(parts), self.facts["arch"]))

    def test_unpacked_under_spaces_and_accents_it_shows_the_bar_drives_the_player_and_quits(self):
        with e2e.Desktop(install=unpack_into_program_files(self.zip)) as desk:
            self.assertIn(" ", str(desk.app))
            skin = ShippedSkin(desk.app)
            player = Player(desk)
            desk.move(*skin.centre("stop"))  # on the bar, so that it stays shown
            desk.start()
            bar = desk.wait_bar()
            self.assertEqual(bar["rect"], skin.rect())
            shot = desk.stable_shot(skin.rect())
            e2e.keep(shot, f"package-{self.platform}")
            found = e2e.mismatches(shot, skin.looks)
            if found:
                self.fail("the bar differs from the shipped skin:\n" + e2e.describe(found))

            desk.click(*skin.centre("play"))
            self.assertEqual(player.wait_commands(1), [IDS["play"]])
            desk.double_click(*skin.background_spot())
            self.assertEqual(desk.wait_exit(), 0)


class Win64(Package, unittest.TestCase):
    platform = "win64"


class Win32(Package, unittest.TestCase):
    platform = "win32"


if __name__ == "__main__":
    unittest.main()
