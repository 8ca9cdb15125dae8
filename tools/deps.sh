# Installs the Debian packages the build, the bar and its tests need, when any is missing.
# Sourced by run.sh, test.sh and bench.sh.
BRIVEL_PACKAGES=(cmake make g++ libgtest-dev googletest g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                 wine wine64 xvfb xdotool imagemagick x11-utils python3 python3-pil)

brivel_install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

brivel_install_packages "${BRIVEL_PACKAGES[@]}"
