# A cross build has no GoogleTest for its target system installed: it is built
# from the source that Debian's googletest package puts in /usr/src/googletest,
# with the same compiler as the tests.

set(FASTMOVE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(NOT EXISTS ${FASTMOVE_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest source in ${FASTMOVE_GOOGLETEST_SOURCE}: "
                      "install Debian's googletest package (tools/setup does)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${FASTMOVE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
