# The Linux bar's Debian package: dist/brivel_<version>_<arch>.deb, made by CPack (./package.sh, or
# `cpack` in build/linux). Included early from the top-level CMakeLists.txt, so that the places the
# package puts things are known when the bar is compiled; the install rules, which need the
# programs, are added at the end of the top-level directory.
if(WIN32)
  return()
endif()

# The program is built to be packaged: /usr unless told otherwise, as Debian's own builds do, so
# that the folders compiled into it are the ones the package fills.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
include(GNUInstallDirs)

# The skins the package ships: brivel/skins in the share folder, which the bar looks in when
# $XDG_DATA_DIRS is unset (absolute, compiled into it).
set(BRIVEL_SKINS_DESTINATION ${CMAKE_INSTALL_DATADIR}/brivel/skins)
set(BRIVEL_SKINS_DIR ${CMAKE_INSTALL_FULL_DATADIR}/brivel/skins)
set(BRIVEL_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR})

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE BRIVEL_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT BRIVEL_DEB_ARCH)
  set(BRIVEL_DEB_ARCH amd64)
endif()
set(BRIVEL_DEB_FILE ${CMAKE_SOURCE_DIR}/dist/brivel_${PROJECT_VERSION}_${BRIVEL_DEB_ARCH}.deb)

function(brivel_debian_package)
  if(NOT TARGET brivel)
    return()  # a build without the Linux bar (the native tests) has nothing to package
  endif()
  # The bar (brivel, and brivel-wayland or brivel-x11 which it starts), and the skin author's tool
  # beside it.
  install(TARGETS brivel brivel_wayland_bar brivel_x11_bar brivel_skin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/skins/ DESTINATION ${BRIVEL_SKINS_DESTINATION})
  # Every user's settings until they put their own in ~/.config/brivel/: the XDG system folder
  # (/etc/xdg for a /usr prefix), a conffile, so that an administrator's changes survive upgrades.
  set(_system_settings ${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/brivel)
  install(FILES ${CMAKE_SOURCE_DIR}/settings.ini DESTINATION ${_system_settings})
  file(WRITE ${CMAKE_BINARY_DIR}/package/conffiles "${_system_settings}/settings.ini\n")
  set(_linux ${CMAKE_SOURCE_DIR}/packaging/linux)
  install(FILES ${_linux}/brivel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # Off until the user copies it into ~/.config/autostart/.
  install(FILES ${_linux}/brivel-autostart.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/brivel/autostart
          RENAME brivel.desktop)
  file(GLOB _icons RELATIVE ${_linux}/icons ${_linux}/icons/*/brivel.png)
  foreach(_icon IN LISTS _icons)
    get_filename_component(_size ${_icon} DIRECTORY)
    install(FILES ${_linux}/icons/${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}/apps)
  endforeach()
  # The manual pages, with the version in their footers, compressed as man expects them (no time
  # stamp).
  foreach(_page brivel.1 brivel-skin.1)
    configure_file(${_linux}/${_page} ${CMAKE_BINARY_DIR}/package/${_page} @ONLY)
    execute_process(COMMAND gzip -9 --no-name --stdout ${CMAKE_BINARY_DIR}/package/${_page}
                    OUTPUT_FILE ${CMAKE_BINARY_DIR}/package/${_page}.gz COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${CMAKE_BINARY_DIR}/package/${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brivel RENAME copyright)
  # The package's history, as dpkg-parsechangelog reads it (a native package: changelog.gz).
  set(CPACK_PACKAGE_CONTACT "the brivel developers <brivel@example.org>")
  configure_file(${_linux}/changelog ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
  execute_process(COMMAND gzip -9 --no-name --stdout ${CMAKE_BINARY_DIR}/package/changelog
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/package/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brivel)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brivel)
  # The guides the README and the manual pages lead to, with their pictures, beside it as in the
  # sources, so that the README's links hold.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brivel/docs)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME brivel)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "skinned remote-control bar for MPRIS media players")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
A small bar that hides at the top edge of the screen, leaving a thin strip,\n\
and slides down when the pointer comes near. Its five picture buttons\n\
(previous, pause, stop, play, next) control the running media player over\n\
D-Bus (MPRIS). Skins are folders of bitmaps and an INI file; three come with it,\n\
and brivel-skin checks and previews skins for their authors.")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/conffiles)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BRIVEL_DEB_ARCH})
  # Depends: from the libraries the built programs link, by dpkg-shlibdeps (dpkg-dev; libpng for the
  # PNG pictures of the bars and the skin tool), after the one the bar loads itself when a button is
  # first pressed (sd-bus, from libsystemd0).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsystemd0")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  get_filename_component(_deb_name ${BRIVEL_DEB_FILE} NAME)
  set(CPACK_DEBIAN_FILE_NAME ${_deb_name})
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  get_filename_component(_dist ${BRIVEL_DEB_FILE} DIRECTORY)
  set(CPACK_OUTPUT_FILE_PREFIX ${_dist})
  set(CPACK_VERBATIM_VARIABLES ON)
  include(CPack)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL brivel_debian_package)
