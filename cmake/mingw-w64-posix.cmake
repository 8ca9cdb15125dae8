# Cross-compile for Windows with Debian's MinGW-w64 (posix threads, so std::thread and GoogleTest
# work). Everything GCC-specific lives here, so the sources stay MSVC-clean. Included by the
# toolchain file of each processor, which sets CMAKE_SYSTEM_PROCESSOR and TOOLCHAIN_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Static runtime: the exe must import nothing but system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test binaries run under Wine, each in its own prefix and virtual display.
# Debian's own interpreter: the Python modules the tests use are Debian's packages.
find_program(PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(PYTHON3 python3 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PYTHON3};${CMAKE_CURRENT_LIST_DIR}/../tests/support/wine_run.py)

# Small release binaries: drop unused sections and symbols. A GUI program has nowhere to print
# the default terminate handler's report, and that handler drags in the whole C++ demangler.
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG -ffunction-sections -fdata-sections")
# 32-bit Windows puts an underscore before every C-level symbol name.
set(_terminate _ZN9__gnu_cxx27__verbose_terminate_handlerEv=abort)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(_terminate __ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort)
endif()
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-Wl,--gc-sections -s -Wl,--defsym,${_terminate}")
