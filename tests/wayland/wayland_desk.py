"""End-to-end harness of the Wayland bar: the real brivel under a headless sway of its own (no
GPU, no input devices, one 1024x768 output), with the session bus, stand-ins and folders of
tests/linux/desktop.py, a virtual pointer of our own (sway has none until a client makes one),
and grim's pictures of the output.

    with wayland_desk.WaylandDesktop() as desk:
        e2e.TestSkin().write(desk.config / "skins" / "t")
        e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": "40"}})
        desk.move(60, 5)
        desk.start()                   # with WAYLAND_DEBUG=client: desk.trace() reads its requests

sway refuses to run as root: as root, it runs as nobody, in folders of its own that nobody owns;
the clients (the bar, grim, ours) connect as root. Needs BRIVEL_WL_POINTER, BRIVEL_WL_PICTURE and
BRIVEL_WL_BARE besides desktop.py's variables (CTest sets them).
"""
import grp
import json
import os
import pathlib
import pwd
import queue
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading

# After the scenarios' folder, when a driver loads this: test modules there share names with its.
sys.path.append(str(pathlib.Path(__file__).resolve().parents[1] / "linux"))
import desktop  # noqa: E402
from desktop import e2e, wait_for  # noqa: E402

SCREEN = (1024, 768)
# What the test sessions inherit of the developer's: no session, display, compositor or locale.
FOREIGN = ("DBUS_", "XDG_", "LC_", "LANG", "WAYLAND_", "DISPLAY", "SWAYSOCK", "WLR_")
# What sway needs, unprivileged or not: no GPU (pixman draws), no devices, no X.
SWAY_ENV = {"WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
_UNPRIVILEGED = ("setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups")


def clean_env():
    return {k: v for k, v in os.environ.items() if not k.startswith(FOREIGN)}


def _blank_cursor_theme(icons, name, size=24):
    """A cursor theme whose every cursor is one transparent pixel: sway's pixman renderer draws the
    cursor into the output's pixels, where it would differ from the skin in grim's pictures."""
    # Xcursor: the file header and its one table entry, then the image chunk (ARGB pixels).
    image_type = 0xFFFD0002
    header = struct.pack("<4sIII", b"Xcur", 16, 0x10000, 1) + struct.pack("<III", image_type, size, 28)
    chunk = struct.pack("<IIIIIIIII", 36, image_type, size, 1, 1, 1, 0, 0, 0) + struct.pack("<I", 0)
    cursors = icons / name / "cursors"
    cursors.mkdir(parents=True)
    for cursor in ("default", "left_ptr", "text", "pointer", "hand2"):
        (cursors / cursor).write_bytes(header + chunk)


def _give_to_nobody(folder):
    uid, gid = pwd.getpwnam("nobody").pw_uid, grp.getgrnam("nogroup").gr_gid
    for path in [folder, *folder.rglob("*")]:
        os.chown(path, uid, gid)


class Sway:
    """A headless sway in a folder of its own, from the moment its startup commands have run (its
    output is there) until close(). env holds what a client needs to connect; with xwayland, also
    the DISPLAY of the Xwayland sway starts for X programs."""

    def __init__(self, screen=SCREEN, xwayland=False, parent=None):
        """With `parent` (a Sway), this one runs in it, its outputs windows there (WL-1, WL-2, ...):
        an output goes away for good when its window is closed, which a headless output never does."""
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="brivel-sway-"))
        self.parent = parent
        self.process = None
        try:
            self.runtime = self.dir / "runtime"
            self.runtime.mkdir(mode=0o700)
            ready = self.runtime / "ready"
            w, h = screen
            _blank_cursor_theme(self.dir / "icons", "blank")
            # Startup commands run once the output is configured: the file marks sway ready, and
            # holds the DISPLAY sway gives X programs (empty without Xwayland).
            (self.dir / "config").write_text(
                f"output {'WL-1' if parent else 'HEADLESS-1'} resolution {w}x{h} position 0 0\n"
                f"xwayland {'enable' if xwayland else 'disable'}\n"
                "focus_follows_mouse no\n"
                "seat * xcursor_theme blank 24\n"
                f"exec printf %s \"$DISPLAY\" > {ready}.part && mv {ready}.part {ready}\n")
            as_root = os.geteuid() == 0
            if as_root:
                self.dir.chmod(0o755)
                _give_to_nobody(self.dir)
            env = {"PATH": "/usr/bin:/bin", "HOME": str(self.dir), "XDG_RUNTIME_DIR": str(self.runtime),
                   "XCURSOR_PATH": str(self.dir / "icons"), **SWAY_ENV}
            if parent:
                # Its outputs' windows float there: at the size each output is given, not a tile's.
                parent.msg('for_window [title="^wlroots - "] floating enable')
                env.update(WLR_BACKENDS="wayland", WAYLAND_DISPLAY=str(
                    pathlib.Path(parent.env["XDG_RUNTIME_DIR"]) / parent.env["WAYLAND_DISPLAY"]))
            self.log = self.dir / "sway.log"
            with open(self.log, "wb") as log:
                self.process = subprocess.Popen(
                    [*(_UNPRIVILEGED if as_root else ()), "sway", "-c", str(self.dir / "config")],
                    env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            wait_for(lambda: ready.exists() or self.process.poll() is not None, 30, "sway to start")
            if self.process.poll() is not None:
                raise RuntimeError(f"sway ended with {self.process.returncode}: "
                                   f"{self.log.read_text()[-2000:]}")
            sockets = [p.name for p in self.runtime.glob("wayland-*") if not p.name.endswith(".lock")]
            if len(sockets) != 1:
                raise RuntimeError(f"sway's runtime folder holds {sockets}")
            self.env = {"WAYLAND_DISPLAY": sockets[0], "XDG_RUNTIME_DIR": str(self.runtime)}
            self.display = ready.read_text() if xwayland else None
            if xwayland and not self.display:
                raise RuntimeError("sway gave X programs no DISPLAY")
        except BaseException:
            self.close()
            raise

    def msg(self, *command):
        """A command to sway over its IPC socket; its answer, parsed (raises on an error)."""
        socket = next(self.runtime.glob("sway-ipc.*.sock"))
        kind = ["-t", command[0][2:]] if command and command[0].startswith("--") else []
        words = list(command[1:] if kind else command)
        answer = json.loads(subprocess.run(["swaymsg", "-s", str(socket), "-r", *kind, *words],
                                           capture_output=True, text=True, timeout=30).stdout or "null")
        if isinstance(answer, list) and any(isinstance(a, dict) and not a.get("success", True) for a in answer):
            raise RuntimeError(f"sway refused {command}: {answer}")
        return answer

    def close_output(self, name):
        """A nested sway's output gone, as a monitor unplugged: its window in the parent closed."""
        self.parent.msg(f'[title="wlroots - {name}"]', "kill")

    def outputs(self):
        """{name: (logical [left, top, right, bottom], scale)} of the outputs sway has on."""
        return {o["name"]: ([o["rect"]["x"], o["rect"]["y"], o["rect"]["x"] + o["rect"]["width"],
                             o["rect"]["y"] + o["rect"]["height"]], o.get("scale", 1.0))
                for o in self.msg("--get_outputs") if o.get("active")}

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=30)
        shutil.rmtree(self.dir, ignore_errors=True)


class BareCompositor:
    """A Wayland server with no shell (tests/wayland/clients/bare_compositor.cpp) in a runtime folder
    of its own under `folder`: a compositor the bar reaches but cannot put its surface on."""

    def __init__(self, folder):
        self.runtime = pathlib.Path(folder) / "bare-runtime"
        self.runtime.mkdir(mode=0o700)
        self.process = subprocess.Popen([desktop._env("BRIVEL_WL_BARE")],
                                        env={"XDG_RUNTIME_DIR": str(self.runtime)},
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        socket = self.process.stdout.readline().strip()
        if not socket:
            raise RuntimeError("the bare compositor did not start")
        self.env = {"WAYLAND_DISPLAY": socket, "XDG_RUNTIME_DIR": str(self.runtime)}

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        self.process.stdout.close()


class Pointer:
    """The virtual pointer (tests/wayland/clients/virtual_pointer.cpp): each command answered once
    the compositor has handled it."""

    def __init__(self, env):
        self.process = subprocess.Popen([desktop._env("BRIVEL_WL_POINTER")], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("ready"):
            raise RuntimeError(f"the virtual pointer did not start: {self.process.stderr.read()}")
        self.position = None

    def send(self, *commands):
        for command in commands:
            self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        for command in commands:
            answer = self.process.stdout.readline().strip()
            if answer != "ok":
                raise RuntimeError(f"the virtual pointer answered {answer!r} to {command!r}")
            if command.startswith("move "):
                self.position = tuple(int(v) for v in command.split()[1:])

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)
        self.process.stdout.close()
        self.process.stderr.close()


def backdrop_picture(width, height):
    """e2e.backdrop's checkerboard over the screen, built from its two kinds of rows."""
    period = 2 * e2e.BACKDROP_SQUARE
    rows = [bytes(c for x in range(width) for c in e2e.backdrop(x, y)) for y in range(period)]
    return b"".join(rows[y % period] for y in range(height))


class Surface:
    """A picture of the test's own on a layer of the layer shell at rect [left, top, right, bottom]
    (tests/wayland/clients/picture.cpp), shown once made, and the presses it receives: the window
    beneath the bar, or the backdrop on the background layer."""

    def __init__(self, desk, rect, pixels, layer="bottom"):
        left, top, right, bottom = rect
        self.rect = list(rect)
        path = desk.dir / f"picture-{len(list(desk.dir.glob('picture-*')))}.rgb"
        path.write_bytes(pixels)
        self.process = subprocess.Popen(
            [desktop._env("BRIVEL_WL_PICTURE"), layer, *map(str, (left, top, right - left, bottom - top)),
             str(path)],
            env=desk.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "shown":
            raise RuntimeError(f"the {layer} surface did not show: {self.process.stderr.read()}")
        self.presses = []
        self._lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(line.split())

    def read(self):
        """[(x, y), ...] of the presses so far, in screen pixels."""
        while not self._lines.empty():
            word, _button, x, y = self._lines.get()
            if word == "press":
                self.presses.append((int(x), int(y)))
        return self.presses

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=30)
        self.process.stderr.close()


class Toplevel:
    """A window of the test's own (tests/wayland/clients/toplevel.cpp), titled `title`, once sway has
    mapped and activated it; activated() tells whether it still is."""

    def __init__(self, desk, title):
        self.process = subprocess.Popen([desktop._env("BRIVEL_WL_TOPLEVEL"), title], env=desk.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.states = []
        threading.Thread(target=self._read, daemon=True).start()
        wait_for(lambda: self.activated() or self.process.poll() is not None, 30, "the window to be activated")
        if self.process.poll() is not None:
            raise RuntimeError(f"the window ended: {self.process.stderr.read()}")

    def _read(self):
        for line in self.process.stdout:
            self.states.append(line.strip())

    def activated(self):
        return bool(self.states) and self.states[-1] == "activated"

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=30)
        self.process.stderr.close()


def focused_in_tree(sway):
    """The name of the node of sway's tree that has the focus (a window's title), or None."""
    socket = next(sway.runtime.glob("sway-ipc.*.sock"))
    tree = json.loads(subprocess.run(["swaymsg", "-s", str(socket), "-r", "-t", "get_tree"], check=True,
                                     capture_output=True, text=True, timeout=30).stdout)
    nodes = [tree]
    while nodes:
        node = nodes.pop()
        if node.get("focused"):
            return node.get("name")
        nodes += node.get("nodes", []) + node.get("floating_nodes", [])
    return None


def catcher(desk, rect, colour=(0x40, 0x40, 0x40)):
    """desktop.Catcher's kind on Wayland: a flat surface beneath the bar, on the bottom layer."""
    w, h = rect[2] - rect[0], rect[3] - rect[1]
    return desk.own(Surface(desk, rect, bytes(colour) * (w * h), "bottom"))


class WaylandDesktop(desktop.Desktop):
    """desktop.Desktop's bus, folders and bar, on a headless sway instead of an X display, its
    pointer the virtual one. The bar runs with WAYLAND_DEBUG=client: its stderr holds the trace of
    its requests and events besides its reports, which console() gives alone."""

    def __init__(self, screen=SCREEN, nested=False):
        """With `nested`, its sway runs in another headless one (Sway's parent): outputs that go."""
        super().__init__(dpi=96, screen=screen)
        self.sway = None
        self.pointer_client = None
        self.nested = nested

    def _start_display(self):
        parent = self.own(Sway(self.screen)) if self.nested else None
        self.sway = self.own(Sway(self.screen, parent=parent))
        self.env = {**clean_env(), **self.sway.env}
        self.pointer_client = self.own(Pointer(self.env))

    def _set_backdrop(self):
        w, h = self.screen
        self.backdrop = self.own(Surface(self, (0, 0, w, h), backdrop_picture(w, h), "background"))

    # -- the pointer -------------------------------------------------------------------------------

    def layout(self, outputs):
        """The outputs as given, {name: (logical left, top, width, height, scale)}: made (with
        create_output, in name order) where missing, the others left as they are; and the pointer
        counted on the desktop they make. Returns sway's word on every output."""
        have = self.sway.outputs()
        for name in sorted(outputs):
            while name not in have and name.startswith(("HEADLESS-", "WL-")):
                self.sway.msg("create_output")
                have = {o["name"]: o for o in self.sway.msg("--get_outputs")}
        for name, (left, top, width, height, scale) in outputs.items():
            mode = f"{round(width * scale)}x{round(height * scale)}"
            self.sway.msg("output", name, "enable", "resolution", mode, "position", str(left), str(top),
                          "scale", str(scale))
        return self.follow_layout()

    def follow_layout(self):
        """The pointer counted on the desktop as sway now has it: the box of its outputs."""
        have = self.sway.outputs()
        rects = [rect for rect, _ in have.values()]
        box = [min(r[0] for r in rects), min(r[1] for r in rects), max(r[2] for r in rects),
               max(r[3] for r in rects)]
        self.origin = box[:2]
        self.pointer_client.send(f"extent {box[2] - box[0]} {box[3] - box[1]}")
        return have

    origin = (0, 0)  # the desktop's top-left corner: where the pointer's extent begins

    def pointer(self):
        return self.pointer_client.position

    def gesture(self, *commands):
        """Pointer commands, their places on the desktop."""
        def local(command):
            if command.startswith("move "):
                x, y = map(int, command.split()[1:])
                return f"move {x - self.origin[0]} {y - self.origin[1]}"
            return command
        self.pointer_client.send(*map(local, commands))

    def move(self, x, y):
        self.gesture(f"move {x} {y}")

    def click(self, x, y, button=1):
        self.gesture(f"move {x} {y}", f"click {button}")

    def double_click(self, x, y, button=1, gap_ms=80):
        self.gesture(f"move {x} {y}", f"click {button}", f"wait {gap_ms}", f"click {button}")

    def press(self, x, y, button=1):
        self.gesture(f"move {x} {y}", f"down {button}")

    def release(self, button=1):
        self.gesture(f"up {button}")

    # -- the screen ----------------------------------------------------------------------------------

    def screenshot(self, rect=None, scale=1):
        """The logical rect, in pixels of `scale` per logical pixel: an output's device pixels at its
        scale (the Shot's rect is then the rect times the scale)."""
        rect = list(rect or (0, 0) + tuple(self.screen))
        geometry = f"{rect[0]},{rect[1]} {rect[2] - rect[0]}x{rect[3] - rect[1]}"
        blob = subprocess.run(["grim", "-s", str(scale), "-g", geometry, "-t", "ppm", "-"], env=self.env,
                              check=True, capture_output=True, timeout=30).stdout
        width, height, data = e2e._parse_ppm(blob)
        device = [round(v * scale) for v in rect]
        if [width, height] != [device[2] - device[0], device[3] - device[1]]:
            raise RuntimeError(f"grim took {width}x{height} of {rect} at {scale}")
        return e2e.Shot(device, data)

    # -- brivel ------------------------------------------------------------------------------------

    def start(self, env=None):
        return super().start({"WAYLAND_DEBUG": "client", **(env or {})})

    def trace(self):
        """The protocol trace so far: (object, id, message, arguments text, sent by the bar) each."""
        return [(m["object"], int(m["id"]), m["message"], m["args"], bool(m["sent"]))
                for m in map(TRACE_LINE.fullmatch, self.stderr().splitlines()) if m]

    def console(self):
        """The bar's stderr without the trace."""
        return "".join(line for line in self.stderr().splitlines(keepends=True)
                       if not TRACE_LINE.fullmatch(line.rstrip("\n")))

    def _report_notes(self):
        return []  # a report is a notification, whose text is the stderr line as well


# libwayland's debug lines: "[1234567.890]  -> wl_surface@3.commit()" for a request the client sends,
# without the arrow for an event it gets; "{Default Queue}" and discarded events are spelt so in
# newer versions.
TRACE_LINE = re.compile(r"\[\s*\d+\.\d+\]\s+(?:\{[^}]*\}\s+)?(?P<sent>-> )?(?:discarded )?"
                        r"(?P<object>\w+)@(?P<id>\d+)\.(?P<message>\w+)\((?P<args>.*)\)")
