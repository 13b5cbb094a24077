# Cross build for 32-bit Windows with the mingw-w64 compiler (i686-w64-mingw32).
# Use: cmake --preset mingw-release, or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake.
#
# The compiler with the posix thread model is taken when it is there: the
# test framework needs the standard thread library, which the win32 model
# lacks. The tools link statically (see d3t_options), so its thread runtime
# goes into the executable and no DLL of the compiler is needed beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(D3T_MINGW_TRIPLE i686-w64-mingw32)

foreach(variant -posix -win32 "")
  find_program(D3T_MINGW_CXX ${D3T_MINGW_TRIPLE}-g++${variant})
  find_program(D3T_MINGW_CC ${D3T_MINGW_TRIPLE}-gcc${variant})
  if(D3T_MINGW_CXX AND D3T_MINGW_CC)
    break()
  endif()
  unset(D3T_MINGW_CXX CACHE)
  unset(D3T_MINGW_CC CACHE)
endforeach()
if(NOT D3T_MINGW_CXX)
  message(FATAL_ERROR "${D3T_MINGW_TRIPLE}-g++ not found: install the i686 mingw-w64 cross compiler")
endif()
find_program(D3T_MINGW_WINDRES ${D3T_MINGW_TRIPLE}-windres REQUIRED)

set(CMAKE_C_COMPILER ${D3T_MINGW_CC})
set(CMAKE_CXX_COMPILER ${D3T_MINGW_CXX})
set(CMAKE_RC_COMPILER ${D3T_MINGW_WINDRES})

# Look for libraries and headers of the target only, programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${D3T_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test executables run under Wine on the build machine.
find_program(D3T_WINE wine)
if(D3T_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${D3T_WINE})
endif()
