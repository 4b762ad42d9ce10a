# The Debian package, made by `cpack -G DEB` in a build directory configured with
# CMAKE_INSTALL_PREFIX=/usr (tools/make-deb does both): the three programs, their
# manual pages, the template unit fmwatch@.service, and under share/doc/fastmove
# the README, the example BBS home directory, the copyright and the changelog;
# maintainer scripts from packaging/debian.
# `cmake --install` to any prefix installs the same files, the unit naming the
# FMWATCH of that prefix.

include(GNUInstallDirs)

set(FASTMOVE_DEB_MAINTAINER "FASTMOVE maintainers <fastmove@example.org>"
    CACHE STRING "The Maintainer field of the Debian package and its changelog")
set(FASTMOVE_SYSTEMD_UNIT_DIR lib/systemd/system
    CACHE STRING "Where the systemd unit fmwatch@.service is installed (below the prefix if relative)")
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/fastmove)

set(FASTMOVE_FMWATCH_PATH ${CMAKE_INSTALL_FULL_BINDIR}/FMWATCH)
configure_file(${PROJECT_SOURCE_DIR}/packaging/fmwatch@.service.in
               ${PROJECT_BINARY_DIR}/packaging/fmwatch@.service @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/fmwatch@.service
        DESTINATION ${FASTMOVE_SYSTEMD_UNIT_DIR})

# Debian wants the changelog compressed at the highest level and without a time
# stamp in the gzip header, so that the package is the same on every build.
find_program(FASTMOVE_GZIP gzip REQUIRED)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog
               @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${FASTMOVE_GZIP} -9nf -k ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md ${PROJECT_SOURCE_DIR}/examples/FASTMOVE.CFG
              ${PROJECT_SOURCE_DIR}/examples/Activity.001 ${PROJECT_SOURCE_DIR}/examples/Activity.002
              ${PROJECT_SOURCE_DIR}/examples/Activity.003
        DESTINATION ${doc_dir}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fastmove)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${FASTMOVE_DEB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transfer recorder and bulletin maker for a dial-up BBS")
# The long description below the summary, as Debian wants it: lines of at most
# 80 characters, a paragraph break as a line with a single dot.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Three console programs that run beside a multi-node dial-up bulletin-board"
  "system and meet it only through two environment variables and the files"
  "of its home directory:"
  " - FASTMOVE, run after each call, reads the node's activity log, shows the"
  "   caller's downloads with their transfer rates and merges the best rates"
  "   into the leaderboard FASTMOVE.DAT;"
  " - TopBoard turns the leaderboard into the bulletin FASTMOVE.BBS, in the"
  "   BBS's colour codes, for each speed class the leaders by protocol;"
  " - FMWATCH, for a BBS under an emulator that cannot start a host program"
  "   after a call, watches the activity logs and does what the two would."
  "."
  "The template unit fmwatch@.service runs FMWATCH for one BBS home directory"
  "(fmwatch@srv-bbs.service for /srv/bbs/), with no network, no devices and"
  "the home directory as the one place it may write.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FASTMOVE_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The maintainer scripts reload systemd's units after an install, an upgrade and a
# removal, restart the running FMWATCH instances after an upgrade and stop them
# before a removal; deb-systemd-invoke comes with init-system-helpers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "init-system-helpers (>= 1.54~)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
                                       ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
                                       ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
include(CPack)
