"""brivel's benchmarks, run from the repository's root as packages of this one:

  python3 -m bench.win.bench     the Windows bar under Wine (./bench.sh)
  python3 -m bench.linux.bench   the Linux bar on X11 and a private session bus (./bench.sh linux)

bench.shared holds what both use; neither reaches into the other.
"""
