include_guard(GLOBAL)
# Wayland protocol code for the clients of this project, generated at build time by wayland-scanner
# from the protocol XML that Debian installs: xdg-shell and the other stable and staging protocols
# from wayland-protocols, and the wlroots protocols (layer-shell, virtual pointer, screencopy) from
# librust-wayland-protocols-dev, the one package of bookworm that ships their XML.
#
#   brivel_wayland_protocol(<library> <protocol> ...)
#
# makes a static library of the client code of each protocol, named by its file's stem
# ("wlr-layer-shell-unstable-v1", "xdg-shell"), whose users include "<stem>-client-protocol.h".
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT WAYLAND_SCANNER OR NOT WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "Wayland clients need wayland-scanner (libwayland-bin) and wayland-protocols")
endif()
file(GLOB BRIVEL_WLR_PROTOCOLS_DIR LIST_DIRECTORIES true
  /usr/share/cargo/registry/wayland-protocols-*/wlr-protocols/unstable)
list(SORT BRIVEL_WLR_PROTOCOLS_DIR ORDER DESCENDING)  # the newest, should two versions be there
list(GET BRIVEL_WLR_PROTOCOLS_DIR 0 BRIVEL_WLR_PROTOCOLS_DIR)
if(NOT EXISTS "${BRIVEL_WLR_PROTOCOLS_DIR}/wlr-layer-shell-unstable-v1.xml")
  message(FATAL_ERROR "The wlroots protocols' XML is missing (librust-wayland-protocols-dev)")
endif()

# The XML file of a protocol, by its stem: wlroots' own, else wayland-protocols' stable, staging or
# unstable (whose folders may drop the stem's "-vN" or "-unstable-vN").
function(_brivel_protocol_xml stem out)
  string(REGEX REPLACE "(-unstable)?-v[0-9]+$" "" family "${stem}")
  foreach(candidate
      "${BRIVEL_WLR_PROTOCOLS_DIR}/${stem}.xml"
      "${WAYLAND_PROTOCOLS_DIR}/stable/${stem}/${stem}.xml"
      "${WAYLAND_PROTOCOLS_DIR}/staging/${stem}/${stem}.xml"
      "${WAYLAND_PROTOCOLS_DIR}/staging/${family}/${stem}.xml"
      "${WAYLAND_PROTOCOLS_DIR}/unstable/${family}/${stem}.xml")
    if(EXISTS "${candidate}")
      set(${out} "${candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "No XML for the Wayland protocol ${stem}")
endfunction()

function(brivel_wayland_protocol library)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${library}-protocols)
  set(sources)
  foreach(stem ${ARGN})
    _brivel_protocol_xml(${stem} xml)
    add_custom_command(
      OUTPUT ${dir}/${stem}-client-protocol.h ${dir}/${stem}-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${dir}/${stem}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${dir}/${stem}-protocol.c
      DEPENDS ${xml}
      COMMENT "Generating the Wayland protocol ${stem}"
      VERBATIM)
    list(APPEND sources ${dir}/${stem}-client-protocol.h ${dir}/${stem}-protocol.c)
  endforeach()
  add_library(${library} STATIC ${sources})
  target_include_directories(${library} SYSTEM PUBLIC ${dir})
  target_link_libraries(${library} PUBLIC PkgConfig::WAYLAND_CLIENT)
endfunction()
