# The Windows zip: the three programs, the README, the example configuration and
# the manual pages as text, in FASTMOVE-<version>-win64.zip (cpack in the build
# directory of the windows preset).

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/FASTMOVE.CFG DESTINATION example)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME FASTMOVE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME FASTMOVE-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
