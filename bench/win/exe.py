"""The exe file itself: its size, its image size and the DLLs it imports."""
import re
import subprocess

from bench.shared.repo import ROOT


def _headers(exe):
    return subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], capture_output=True, text=True,
                          check=True).stdout


def image_size(exe):
    return int(re.search(r"SizeOfImage\s+([0-9a-fA-F]+)", _headers(exe)).group(1), 16)


def imports(exe):
    return re.findall(r"DLL Name: (\S+)", _headers(exe))


_system_dlls = None


def is_system_dll(name):
    """A DLL Windows itself provides: one Wine installs into system32 (the toolchain's runtime
    DLLs, libstdc++-6.dll and the like, are not there)."""
    global _system_dlls
    if _system_dlls is None:
        base = ROOT / "build" / "win64" / "wine" / "base" / "drive_c" / "windows" / "system32"
        _system_dlls = {p.name.lower() for p in base.iterdir()} if base.is_dir() else set()
    return name.lower() in _system_dlls
