# Installs the Debian packages the build, the bar, its tests and the release packages need, when any
# is missing. Sourced by run.sh, test.sh, bench.sh and package.sh.
BRIVEL_PACKAGES=(cmake make g++ libgtest-dev googletest libinih-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                 g++-mingw-w64-i686-posix binutils-mingw-w64-i686
                 wine wine64 wine32:i386 xvfb xdotool imagemagick x11-utils python3 python3-pil
                 clang libclang-rt-dev llvm libsystemd-dev dbus-daemon
                 libx11-dev libxext-dev libxi-dev libxrandr-dev xautomation x11-xserver-utils python3-xlib
                 picom openbox
                 dpkg-dev file desktop-file-utils pkg-config libpng-dev
                 libwayland-dev libwayland-bin wayland-protocols librust-wayland-protocols-dev sway grim
                 xwayland)
# wine32 runs the win32 package's brivel.exe in the same 64-bit prefix (WoW64); it needs i386 added
# to dpkg's architectures. clang, libclang-rt-dev and llvm: libFuzzer, and the sanitizers' symbolizer.
# libsystemd-dev is sd-bus for the Linux bar's player remote; dbus-daemon gives its tests private buses.
# The Linux bar builds on Xlib with the SHAPE and XInput 2 extensions; its end-to-end tests drive a
# real pointer with xte (XTest, which moves it as a mouse does) and read windows with python3-xlib.
# It lists monitors with RandR (libxrandr-dev); its tests lay monitors out with xrandr and set
# Xft.dpi (x11-xserver-utils).
# picom is the compositing manager the tests of alpha skins blend them with.
# openbox is the window manager under which the focus scenario checks that a click on the bar
# leaves the keyboard focus in the user's window.
# dpkg-dev's dpkg-shlibdeps finds the .deb's dependencies, and CPack's Debian generator needs file;
# pkg-config finds sd-bus for the Linux bench's floors. libpng-dev: the Linux bars read PNG pictures
# with libpng, and brivel-skin writes its PNG previews with it too. The Wayland shell is on
# libwayland-client, its protocol code made by wayland-scanner (libwayland-bin) from the XML of
# wayland-protocols and, for the wlroots protocols (layer-shell, virtual pointer), of
# librust-wayland-protocols-dev, the one package that ships theirs; its tests run it under a headless
# sway and take pictures with grim (libwayland-dev's server library also makes their compositor
# without a layer shell; setpriv, of util-linux, runs sway unprivileged when the tests run as root).
# xwayland: the X11 bar's tests through XWayland run it in that sway. x11-xserver-utils (above) also
# has xhost, which lets the Wine tests into that sway's Xwayland, where Wine sees its outputs as
# monitors.

brivel_install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

brivel_install_packages "${BRIVEL_PACKAGES[@]}"
