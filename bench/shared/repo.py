"""Where the repository is, for the build folder, the skins and the results files."""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
