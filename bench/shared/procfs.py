"""What the kernel says about a process: its memory, its CPU time, its context switches, the
libraries it maps, its children; and the machine's CPU model."""
import ctypes
import os
import pathlib
import time

_libc = ctypes.CDLL(None, use_errno=True)
_libc.clock_getcpuclockid.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


# ---- memory -------------------------------------------------------------------------------------

def status_kib(pid, key):
    """A KiB figure of /proc/PID/status (RssAnon, VmRSS, ...), None if it has none."""
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return None


def private_kib(pid):
    """Pages no other process shares: Private_Clean + Private_Dirty of smaps_rollup."""
    total = 0
    for line in pathlib.Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        if line.startswith(("Private_Clean:", "Private_Dirty:")):
            total += int(line.split()[1])
    return total


def mapped_libraries(pid):
    """The shared libraries a process has mapped, by file name, sorted."""
    names = set()
    for line in pathlib.Path(f"/proc/{pid}/maps").read_text().splitlines():
        name = line.split()[-1].rsplit("/", 1)[-1] if "/" in line else ""
        if ".so" in name:
            names.add(name)
    return sorted(names)


# ---- CPU and context switches -------------------------------------------------------------------

def cpu_ns(pid):
    """The CPU time of a whole process, every thread it has had, user and system: the utime +
    stime of /proc/PID/stat, read from the process's CPU clock at nanosecond resolution (stat
    rounds each to a 10 ms tick, too coarse for a window of a few seconds). None once it is gone."""
    clock = ctypes.c_int()
    if _libc.clock_getcpuclockid(pid, ctypes.byref(clock)) != 0:
        return None
    try:
        return time.clock_gettime_ns(clock.value)
    except OSError:
        return None


def stat_cpu_ms(pid):
    """utime + stime from /proc/PID/stat, in ms (10 ms steps)."""
    try:
        fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) * 1000 / TICKS_PER_SECOND


def _thread_switches(pid, tid):
    total = 0
    for line in pathlib.Path(f"/proc/{pid}/task/{tid}/status").read_text().splitlines():
        if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
            total += int(line.split()[1])
    return total


def switches(pid):
    """Voluntary and involuntary context switches of the threads a process has now."""
    total = 0
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return 0
    for tid in tids:
        try:
            total += _thread_switches(pid, tid)
        except OSError:
            pass
    return total


def counters(pids):
    """(CPU ns, context switches) summed over `pids`."""
    cpu = sw = 0
    for pid in pids:
        cpu += cpu_ns(pid) or 0
        sw += switches(pid)
    return cpu, sw


def task_counters(pid):
    """{(pid, tid): (cpu ns, context switches)} for the threads a process has now, the CPU time
    from each thread's schedstat."""
    out = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return out
    for tid in tids:
        try:
            cpu = int(pathlib.Path(f"/proc/{pid}/task/{tid}/schedstat").read_text().split()[0])
            out[(pid, tid)] = (cpu, _thread_switches(pid, tid))
        except OSError:
            pass
    return out


# ---- processes ----------------------------------------------------------------------------------

def children_of(ppid):
    out = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                stat = pathlib.Path(f"/proc/{entry}/stat").read_text()
            except OSError:
                continue
            # The command may hold spaces and brackets: the fields after it are split from the last ")".
            if int(stat[stat.rindex(")") + 2:].split()[1]) == ppid:
                out.append(int(entry))
    return out


def pids_with_environ(name, value):
    """Every process whose environment has name=value (the processes of one Wine prefix, say)."""
    wanted = f"{name}={value}".encode() + b"\0"
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                environ = pathlib.Path(f"/proc/{entry}/environ").read_bytes()
            except OSError:
                continue
            if environ.startswith(wanted) or b"\0" + wanted in environ:
                pids.append(int(entry))
    return pids


def cpu_model():
    try:
        for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return None
