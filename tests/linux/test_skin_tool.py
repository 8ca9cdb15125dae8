"""brivel-skin on Linux, what the Linux tool alone does: its errors, which are the Linux bar's own
reports for the same skin; a folder's name written as the bytes it is; a skin named as settings.ini
names one, found where the bar finds it; the export slips of PNG pictures, told as of BMPs, and the
bench's PNG skin clean; and a picture that cannot be written, not left behind.
(What it does on every shell, check's table, its command line and exit statuses and its previews,
is tests/scenarios/test_skin_tool.py; the preview against screenshots of the bar is
tests/scenarios/test_skin_preview.py.) Every run sees only places of its own (desktop.isolated),
never the machine's brivel."""
import os
import pathlib
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest


sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402
import pngkinds  # noqa: E402

def tool_path():
    if not os.environ.get("BRIVEL_LINUX_SKIN"):
        raise RuntimeError("BRIVEL_LINUX_SKIN is not set (run the Linux end-to-end tests through CTest)")
    return os.environ["BRIVEL_LINUX_SKIN"]


def run_tool(env, *args, cwd=None, limit_bytes=None, program=None):
    """(exit status, lines printed) of brivel-skin (or of a copy of it, `program`); limit_bytes caps
    the size of any file it writes."""
    def limited():
        # Past the cap a write fails (EFBIG) instead of ending the program.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit_bytes, limit_bytes))
    result = subprocess.run([program or tool_path(), *map(str, args)], env=env, cwd=cwd, capture_output=True,
                            text=True, timeout=60, preexec_fn=limited if limit_bytes else None)
    return result.returncode, result.stdout.splitlines()


class Machine:
    """A user's machine in a folder: HOME and every XDG place inside it, no display, and copies of
    the tool and of the bar in app/, the program folder (whose skins/ is the last place looked in)."""

    def __init__(self, folder):
        self.dir = pathlib.Path(folder)
        places = desktop.isolated(self.dir)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DISPLAY", "LC_", "LANG"))}
        self.env.update(places)
        self.config = pathlib.Path(places["XDG_CONFIG_HOME"]) / "brivel"
        self.data = pathlib.Path(places["XDG_DATA_HOME"]) / "brivel"
        self.system_config = pathlib.Path(places["XDG_CONFIG_DIRS"]) / "brivel"
        self.system_data = pathlib.Path(places["XDG_DATA_DIRS"]) / "brivel"
        self.app = self.dir / "app"
        self.app.mkdir(parents=True)
        self.tool = self.app / "brivel-skin"
        shutil.copy2(tool_path(), self.tool)
        desktop.install_bar(self.app)

    def run(self, *args, cwd=None, limit_bytes=None):
        return run_tool(self.env, *args, cwd=cwd or self.dir, limit_bytes=limit_bytes, program=self.tool)

    def bar_report(self):
        """What the bar reports when it starts here, on stderr without a display: it loads the skin
        before it opens the display, so a good skin gets as far as that."""
        bar = subprocess.run([self.app / "brivel"], env=self.env, cwd=self.dir, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=60)
        assert bar.returncode == 1 and bar.stderr.startswith("brivel: "), (bar.returncode, bar.stderr)
        return bar.stderr[len("brivel: "):].rstrip("\n")


# ---- check ---------------------------------------------------------------------------------------

# Skins the bar refuses, each for one reason: change(skin) before it is written, then file name ->
# bytes (None deletes it).
BROKEN = {
    "a missing bitmap": (None, {"bg.bmp": None}),
    "a text file for a bitmap": (None, {"pause.bmp": b"just some text\n"}),
    "a bitmap of 4 bytes": (None, {"next.bmp": b"BM\x01\x02"}),
    "a bitmap cut short": (None, {"stop.bmp": "cut"}),
    "a position that is not a number": (e2e.ini_keys(pos={"prevX": "abc"}), {}),
    "an empty position": (e2e.ini_keys(pos={"stopY": ""}), {}),
    "a position too large": (e2e.ini_keys(pos={"nextX": "1e400"}), {}),
    "a handle out of range": (e2e.ini_keys(ops={"handle": "99999"}), {}),
    "a PNG whose pixel data is damaged": (None, {"bg.bmp": None, "bg.png": pngkinds.damaged(
        200, 28, lambda x, y: (*e2e.BG, 255), "bad-data")[0]}),
    "a PNG cut short": (None, {"play.bmp": None, "play.png": pngkinds.damaged(
        48, 20, lambda x, y: (0, 0, 0, 255), "cut-short")[0]}),
}


def save_as_png(folder, name, kind):
    """folder/<name>.bmp's pixels saved as <name>.png of pngkinds' `kind`, the BMP gone."""
    width, height, pixels = e2e.read_picture(folder / f"{name}.bmp")
    (folder / f"{name}.bmp").unlink()
    pngkinds.write(folder / f"{name}.png", width, height, lambda x, y: (*pixels[y * width + x], 255), kind)


def write_skin(folder, change=None, files=None):
    skin = e2e.TestSkin()
    if change:
        change(skin)
    folder = skin.write(folder)
    for name, content in (files or {}).items():
        if content is None:
            (folder / name).unlink()
        elif content == "cut":
            (folder / name).write_bytes((folder / name).read_bytes()[:-100])
        else:
            (folder / name).write_bytes(content)
    return folder


class Check(unittest.TestCase):
    def setUp(self):
        self.machine = Machine(self.enterContext(tempfile.TemporaryDirectory(prefix="brivel-skin-")))

    def test_a_folders_name_is_written_as_the_bytes_it_is(self):
        # Linux names are bytes, UTF-8 or not: the tool prints them as they are, in a file or a pipe
        # alike, where a conversion would change or drop the ones that are not UTF-8.
        for name in ("unz ip \u00fc".encode(), b"unz ip \xfc"):
            with self.subTest(name=name):
                folder = write_skin(self.machine.dir / os.fsdecode(name) / "skin")
                with open(self.machine.dir / "out.txt", "w+b") as out:
                    result = subprocess.run([self.machine.tool, "check", folder], env=self.machine.env,
                                            stdout=out, timeout=60)
                    out.seek(0)
                    lines = out.read().splitlines()
                self.assertEqual(result.returncode, 0, lines)
                self.assertEqual(lines[0], b"ok: " + os.fsencode(folder) + b": colour-key skin "
                                                                          b"(pure magenta is see-through)")

    def test_each_picture_is_named_by_the_file_it_is_read_from(self):
        # A PNG where its BMP is not there; where both are, the BMP (next.png here is another size,
        # which would show in next's line).
        folder = write_skin(self.machine.dir / "skin")
        save_as_png(folder, "bg", "rgb8")
        save_as_png(folder, "play", "pal4")
        pngkinds.write(folder / "next.png", 6, 2, lambda x, y: (0, 0, 0, 255), "rgb8")
        status, lines = self.machine.run("check", folder)
        self.assertEqual(status, 0, lines)
        self.assertEqual([line.split(": ")[1] for line in lines if line.startswith("ok: ")][1:],
                         [str(folder / name) for name in
                          ("bg.png", "prev.bmp", "pause.bmp", "stop.bmp", "play.png", "next.bmp")])
        self.assertIn(f"ok: {folder / 'next.bmp'}: 48 x 20 pixels, two frames of 24 x 20;", "\n".join(lines))

    def test_export_slips_in_png_pictures_are_told_as_in_bmps(self):
        # An alpha skin of PNGs: a shadow's faded tail in bg.png, premultiplied colours in pause.png,
        # an alpha of zeros in next.png, an opaque palette play.png blended onto the key, and a
        # stop.png beside stop.bmp.
        def glass(x, y):
            corner = (x < 3 or x >= 197) and (y < 3 or y >= 25)
            return 0 if corner else 6 if y >= 20 else 128 if y < 14 else 255

        def frames(name, alpha, colour=None):
            def pixel(x, y):
                c = (e2e.NORMAL if x < 24 else e2e.PRESSED)[name]
                a = alpha(x, y)
                return (*(colour(c, a) if colour else c), a)
            return pixel

        folder = write_skin(self.machine.dir / "skin", lambda skin: skin.button_patches["play"].append(
            (0, 0, 2, 2, (250, 4, 250))))
        width, height, bg = e2e.read_picture(folder / "bg.bmp")
        (folder / "bg.bmp").unlink()
        pngkinds.write(folder / "bg.png", width, height, lambda x, y: (*bg[y * width + x], glass(x, y)),
                       "rgba8")
        (folder / "pause.bmp").unlink()
        pngkinds.write(folder / "pause.png", 48, 20, frames(
            "pause", lambda x, y: 16 + 12 * y, lambda c, a: tuple(v * a // 255 for v in c)), "rgba8")
        (folder / "next.bmp").unlink()
        pngkinds.write(folder / "next.png", 48, 20, frames("next", lambda x, y: 0), "rgba8")
        save_as_png(folder, "play", "pal4")
        pngkinds.write(folder / "stop.png", 6, 2, lambda x, y: (0, 0, 0, 255), "rgb8")
        status, lines = self.machine.run("check", folder)
        self.assertEqual(status, 0, lines)
        f = str(folder)
        self.assertEqual([line for line in lines if not line.startswith("ok: ")], [
            f"warning: {f}/play.png: 4 opaque pixels are nearly magenta (the first at (0, 0)): (250,4,250) "
            "is not the key: the key is exactly 255,0,255; paint them 255,0,255 to see through, or a "
            "colour well away from magenta",
            f"warning: {f}/stop.png: not read: the bars draw stop.bmp beside it instead (a BMP comes "
            "before a PNG of the same name); remove the file you do not mean",
            f"warning: {f}/next.png: the alpha channel is 0 everywhere, so the bars ignore it and draw the "
            "picture opaque, with whatever colour the transparent parts hold (often a black box); export "
            "the alpha where the picture should show, or save without an alpha channel (24-bit) what is "
            "meant to be opaque",
            f"warning: {f}/play.png: no alpha channel in an alpha skin, so only pure magenta is "
            "see-through and edges blended onto magenta ring the button with pink; export it with alpha "
            "(a 32-bit BMP with alpha, or a PNG), see-through parts transparent, as bg.png is",
            f"warning: {f}/pause.png: the colours look premultiplied by alpha (no semi-transparent pixel "
            "is brighter than its alpha): the bars take straight alpha, so every soft edge is drawn too "
            "dark, a dark halo; export with straight (not premultiplied) alpha",
            f"warning: {f}/bg.png (1582 of 5600 pixels): nearly invisible pixels (alpha 1 to 15): the bar "
            "takes clicks on them though nobody sees them, and where windows are not composited (Windows "
            "without composition, Wine) the box around them shows, black; set their alpha to 0",
        ])
        self.assertEqual(lines[0], f"ok: {f}: alpha skin (per-pixel alpha from bg.png)")

    def test_a_png_background_with_no_see_through_pixel_is_told_by_its_name(self):
        # An indexed export flattens transparency onto whatever colour it picks; the bar is then a
        # full rectangle, which may be meant: told either way, black corners as the usual slip.
        def painted(colour):
            return lambda skin: skin.bg_patches.extend((x, y, x + 3, y + 3, colour)
                                                       for x in (0, 197) for y in (0, 25))
        rows = [  # the corners' colour, the PNG's kind, what check says after "warning: <bg.png>: "
            ((255, 255, 255), "pal8", ": the bar shows as a full rectangle; if it should have a shape, "),
            ((12, 80, 160), "rgb8", ": the bar shows as a full rectangle; if it should have a shape, "),
            ((0, 0, 0), "pal4", " and its corners are black, as an export without alpha leaves transparent "
                                "art: the bar shows as a full rectangle; "),
            (e2e.MAGENTA, "pal8", None),
        ]
        for colour, kind, said in rows:
            with self.subTest(colour=colour, kind=kind):
                folder = write_skin(self.machine.dir / kind / "-".join(map(str, colour)), painted(colour))
                save_as_png(folder, "bg", kind)
                status, lines = self.machine.run("check", folder)
                self.assertEqual(status, 0, lines)
                wanted = [] if said is None else [
                    f"warning: {folder}/bg.png: no pixel of it is see-through (no pure magenta, no alpha)" +
                    said + "export with alpha (a 32-bit BMP with alpha, or a PNG), or paint the see-through "
                    "parts 255,0,255"]
                self.assertEqual([line for line in lines if not line.startswith("ok: ")], wanted)

    def test_the_bench_png_skin_is_clean(self):
        # The benches launch the default skin's pictures as PNG: a warning there would be a slip they time.
        sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2]))
        from bench.shared import png_skin
        source = pathlib.Path(__file__).resolve().parents[2] / "skins" / "default"
        folder = png_skin.write(source, self.machine.dir / "png")
        for scale in ((), ("--scale", "2")):
            with self.subTest(scale=scale):
                status, lines = self.machine.run("check", folder, *scale)
                self.assertEqual((status, [line for line in lines if not line.startswith("ok: ")]), (0, []))
                self.assertIn(f"ok: {folder / 'bg.png'}: ", lines[1])

    def test_each_error_is_the_bars_own_report(self):
        e2e.write_ini(self.machine.config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": "40"}})
        for name, (change, files) in BROKEN.items():
            with self.subTest(name):
                folder = self.machine.config / "skins" / "t"
                shutil.rmtree(folder, ignore_errors=True)
                write_skin(folder, change, files)
                report = self.machine.bar_report()
                status, lines = self.machine.run("check", folder)
                self.assertEqual([line for line in lines if line.startswith("error:")], ["error: " + report])
                self.assertEqual(status, 1)

    def test_a_name_is_found_where_the_bar_finds_skins(self):
        m = self.machine

        def found(name="t"):
            """The width of the skin the tool finds for `name` (each place's skin is a size of its own)."""
            out = m.dir / "found.png"
            status, lines = m.run("preview", name, out)
            self.assertEqual(status, 0, lines)
            return e2e.read_picture(out)[0]

        def missing_is_reported_as_by_the_bar(settings):
            """A skin found nowhere: the bar's report, with `settings` naming it, or with no
            settings.ini at all (None), when every key reads 1, the skin's name too."""
            name = "gone" if settings else "1"
            if settings:
                e2e.write_ini(settings, {"gen": {"skin": name}})
            self.assertEqual(m.run("check", name), (1, ["error: " + m.bar_report()]))
            if settings:
                settings.unlink()

        # With no settings.ini anywhere, the first place is the user's config folder.
        missing_is_reported_as_by_the_bar(None)
        # Each place planted wins over those planted before it: beside the program, then the
        # system's data folders, the user's data folder, the user's config folder.
        places = [m.app / "skins", m.system_data / "skins", m.data / "skins", m.config / "skins"]
        for width, place in enumerate(places, start=120):
            e2e.TestSkin(size=(width, 28)).write(place / "t")
            self.assertEqual(found(), width, place)
        # The settings the bar would read are the system's: skins beside them come first.
        settings = m.system_config / "settings.ini"
        missing_is_reported_as_by_the_bar(settings)
        e2e.write_ini(settings, {"gen": {"skin": "t"}})
        e2e.TestSkin(size=(150, 28)).write(m.system_config / "skins" / "t")
        self.assertEqual(found(), 150)
        status, lines = m.run("check", "t")
        self.assertIn(str(m.system_config / "skins" / "t"), lines[0])
        # A folder of that name here, or a path with a '/', is the skin's folder, not a name.
        e2e.TestSkin(size=(160, 28)).write(m.dir / "t")
        self.assertEqual(found(), 160)
        e2e.TestSkin(size=(170, 28)).write(m.dir / "nested" / "u")
        self.assertEqual(found("nested/u"), 170)


# ---- preview -------------------------------------------------------------------------------------

class Preview(unittest.TestCase):
    def setUp(self):
        self.machine = Machine(self.enterContext(tempfile.TemporaryDirectory(prefix="brivel-skin-")))

    def test_a_picture_that_cannot_be_written_is_not_left_behind(self):
        folder = e2e.TestSkin().write(self.machine.dir / "t")
        rows = [  # the picture, the most bytes a file may have
            (self.machine.dir / "no such folder" / "out.png", None),
            (self.machine.dir / "full.png", 64),  # a full disk, as the tool meets it
            (self.machine.dir / "full.bmp", 64),
        ]
        for out, limit in rows:
            with self.subTest(out=out.name):
                status, lines = self.machine.run("preview", folder, out, limit_bytes=limit)
                self.assertEqual(status, 1, lines)
                self.assertTrue(lines[-1].startswith(f"error: {out}: "), lines)
                self.assertFalse(out.exists())
        # The same pictures, with room, are written.
        for out, _ in rows[1:]:
            self.assertEqual(self.machine.run("preview", folder, out)[0], 0)
            self.assertGreater(out.stat().st_size, 64)


if __name__ == "__main__":
    unittest.main()
