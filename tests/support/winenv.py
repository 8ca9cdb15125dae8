"""Isolated Wine sessions for tests.

Each session has its own Xvfb display and its own copy of one prepared Wine prefix, so runs in
parallel never meet. A copy takes well under a second; preparing the prefix takes a few seconds
and happens once per build folder.
"""
import fcntl
import os
import pathlib
import shutil
import subprocess
import tempfile

# No Mono or Gecko installers, no debug chatter.
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "WINEARCH": "win64"}


# The 64-bit loader. Debian's `wine` wrapper starts the 32-bit one whenever wine32 is installed, and
# that one runs a 64-bit program by handing it to start.exe, which starts it again through
# ShellExecuteEx in a second process: a step that now and then fails at once ("ShellExecuteEx
# failed: Internal error") when many sessions start together. A 64-bit program is run by its own
# loader; a 32-bit one, and anything else, by the wrapper.
WINE64 = "/usr/lib/wine/wine64"
IMAGE_FILE_MACHINE_AMD64 = 0x8664


def loader(program):
    """The command that runs `program` (a path, or a name Wine finds itself such as "reg")."""
    path = pathlib.Path(str(program))
    if os.access(WINE64, os.X_OK) and path.suffix.lower() == ".exe" and path.is_file():
        with open(path, "rb") as f:
            head = f.read(4096)
        at = int.from_bytes(head[0x3C:0x40], "little")
        machine = int.from_bytes(head[at + 4:at + 6], "little")
        if head[at:at + 4] == b"PE\0\0" and machine == IMAGE_FILE_MACHINE_AMD64:
            return [WINE64]
    return ["wine"]


def command(args):
    """`args` (a program and its arguments) as the command line that runs them under Wine."""
    return loader(args[0]) + [str(a) for a in args]


def _env(**extra):
    env = dict(os.environ)
    env.update(WINE_ENV)
    env.update(extra)
    return env


def _wine_signature():
    """Which Wine made a prefix: its version and its loaders. A prefix made before the 32-bit half
    was installed cannot run programs once `wine` starts choosing the 32-bit loader."""
    version = subprocess.run(["wine", "--version"], env=_env(), capture_output=True, text=True,
                             timeout=60).stdout.strip()
    loaders = [p for p in ("/usr/lib/wine/wine", "/usr/lib/wine/wine64") if os.path.exists(p)]
    return "\n".join([version] + loaders) + "\n"


def prepare_base(base):
    """Creates the shared Wine prefix at `base` unless it is already there, made by this Wine."""
    base = pathlib.Path(base).resolve()
    stamp = base / ".brivel-ready"
    base.parent.mkdir(parents=True, exist_ok=True)
    signature = _wine_signature()
    with open(base.parent / (base.name + ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if stamp.exists() and stamp.read_text() == signature:
            return base
        work = base.with_name(base.name + ".tmp")
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(base, ignore_errors=True)
        env = _env(WINEPREFIX=str(work))
        env.pop("DISPLAY", None)
        subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=120)
        work.rename(base)
        stamp.write_text(signature)
    return base


class Session:
    """A Wine prefix copy on a virtual display of its own. Use as a context manager."""

    def __init__(self, base, dpi=None, screen="1024x768x24", display=None):
        """display: an X display of the caller's ({"DISPLAY": …, and what else its clients need}),
        used instead of an Xvfb of the session's own."""
        self.base = pathlib.Path(base)
        self.dpi = dpi
        self.screen = screen
        self.given = display
        self.dir = None
        self.xvfb = None
        self.env = None
        self.display = None

    def __enter__(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="brivel-wine-"))
        self.prefix = self.dir / "prefix"
        # Hard links: many sessions at once would otherwise write gigabytes. The files Wine may
        # rewrite (registry hives, the system INI files) are real copies, so that nothing a
        # session does can reach the shared prefix.
        subprocess.run(["cp", "-al", str(self.base), str(self.prefix)], check=True)
        for name in [p.name for p in self.base.glob("*.reg")] + [
                "drive_c/windows/" + p.name for p in (self.base / "drive_c/windows").glob("*.ini")]:
            copy = self.prefix / (name + ".copy")
            shutil.copy2(self.base / name, copy)
            os.replace(copy, self.prefix / name)
        if self.given:
            self.display = self.given["DISPLAY"]
            self.env = _env(WINEPREFIX=str(self.prefix), **self.given)
            return self._set_dpi()
        read_end, write_end = os.pipe()
        # -noreset: without it the server starts afresh whenever its last client leaves, and puts
        # the pointer back in the middle of the screen and clears the root's backdrop; between
        # xdotool's calls no client may be left once Wine's desktop process has gone.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.__exit__(None, None, None)
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = _env(WINEPREFIX=str(self.prefix), DISPLAY=self.display)
        return self._set_dpi()

    def _set_dpi(self):
        if self.dpi:
            self.run(["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                      "/d", str(self.dpi), "/f"], timeout=120)
        return self

    def __exit__(self, *exc):
        left = {}
        if self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL, timeout=60)
            left = {pid: line for pid, line in self.processes().items() if "wineserver" in line}
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=30)
        if left:
            # Wine names a prefix's server after the folder's inode, and a folder made later may
            # get that inode: its programs would join this server. The folder stays while it runs.
            raise RuntimeError(f"the wineserver of {self.prefix} still runs after `wineserver -w`: {left}")
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
        return False

    def processes(self):
        """{unix pid: command line} of the processes of this session's prefix, Wine's own ones too
        (a program that `wine` starts may run in a process of its own, apart from the one `wine`
        began as: a Wine with a 32-bit loader goes through start.exe)."""
        wanted = b"WINEPREFIX=" + str(self.prefix).encode() + b"\0"
        found = {}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    proc = pathlib.Path("/proc", entry)
                    if wanted in (proc / "environ").read_bytes():
                        found[int(entry)] = (proc / "cmdline").read_bytes().decode(errors="replace")
                except OSError:
                    pass  # ended meanwhile
        return found

    def map_drive(self, letter, folder):
        """Makes `folder` the root of drive `letter` (for programs that live at a drive root)."""
        link = self.prefix / "dosdevices" / (letter.lower() + ":")
        if link.is_symlink() or link.exists():
            link.unlink()
        link.symlink_to(pathlib.Path(folder).resolve())

    def spawn(self, args, **kw):
        """Starts a Windows program (`args[0]` a Unix or Windows path) without waiting."""
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.PIPE)
        return subprocess.Popen(command(args), env=self.env, **kw)

    def run(self, args, timeout=120, **kw):
        kw.setdefault("capture_output", True)
        return subprocess.run(command(args), env=self.env, timeout=timeout,
                              text=True, **kw)

    def x(self, args, **kw):
        """Runs an X client (xdotool, import, xwininfo) on this session's display."""
        kw.setdefault("capture_output", True)
        return subprocess.run([str(a) for a in args], env=self.env, text=True, **kw)
