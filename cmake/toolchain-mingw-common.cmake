# Shared part of the mingw-w64 cross toolchains: set TOLIX_MINGW_TRIPLET first.
#
# The win32 thread model: the module needs no threading runtime at all, and the test host
# starts its threads with CreateThread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TOLIX_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TOLIX_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${TOLIX_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${TOLIX_MINGW_TRIPLET}-objdump CACHE FILEPATH "objdump for the target's files")

set(CMAKE_FIND_ROOT_PATH /usr/${TOLIX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs the Windows programs of the build under wine.
find_program(TOLIX_WINE wine)
if(TOLIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLIX_WINE})
endif()
