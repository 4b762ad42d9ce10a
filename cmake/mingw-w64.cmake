# Cross-builds the Windows programs from Linux with MinGW-w64. The "posix" thread
# flavour of the compiler is the one whose C++ library has std::thread. The tests
# run under wine, which CTest starts in front of each test program.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(FASTMOVE_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(FASTMOVE_WINE)
  # The tests are listed through it as well. wine-test-run tries a run again that
  # wine lost before it wrote anything. Set WINEDEBUG=-all in the environment to
  # keep wine's own diagnostics out of the tests' output (tools/run-windows-tests
  # does).
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-test-run ${FASTMOVE_WINE})
endif()

# The test programs are listed when the tests run, under the wine that the test
# run has started, rather than at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Every program of the build, the tests too, carries its C++ runtime: no DLL of
# the compiler's must travel with it, or be found by wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
