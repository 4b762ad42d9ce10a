# The Windows zip, FASTMOVE-<version>-win64.zip (cpack in the build directory of
# the windows preset). It holds no folder of its own: unpacked into C:\FASTMOVE,
# it gives C:\FASTMOVE\FASTMOVE.exe, as the README's batch files call it.
#
#   FASTMOVE.exe  TopBoard.exe  FMWATCH.exe  README.md  LICENSE.txt
#   example\FASTMOVE.CFG  example\aftercall.bat  example\fmwatch.bat
#   doc\FASTMOVE.txt  doc\TopBoard.txt  doc\FMWATCH.txt

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
# The licence's text travels with every copy; Notepad opens it by its extension.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/examples/FASTMOVE.CFG
              ${PROJECT_SOURCE_DIR}/packaging/windows/aftercall.bat
              ${PROJECT_SOURCE_DIR}/packaging/windows/fmwatch.bat
        DESTINATION example)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME FASTMOVE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME FASTMOVE-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
