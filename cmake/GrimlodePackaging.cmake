# Install rules and packages. On Linux the command line goes to bin/ with its documents in
# share/doc/grimlode-cli (the copyright in Debian's machine-readable form and the changelog
# among them), its manual page (made by help2man from its help) and its bash completion, and
# `cpack` makes the Debian package grimlode-cli. On Windows both exes and the documents sit side
# by side in the program's folder, and `cpack` makes grimlode-<version>-win64.zip (the exes are
# linked statically, so nothing else is needed).
include(GNUInstallDirs)
# Who makes the packages: the Debian package's maintainer and its changelog's author.
set(GRIMLODE_MAINTAINER "The Grimlode authors <grimlode@example.org>")
# The README links to docs/ (the design notes, the screenshots), which go along beside it.
set(grimlode_documents ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32)
  install(TARGETS grimlode grimlode-cli RUNTIME DESTINATION .)
  set(grimlode_documents_destination .)
else()
  install(TARGETS grimlode-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(grimlode_documents_destination ${CMAKE_INSTALL_DATAROOTDIR}/doc/grimlode-cli)
endif()
install(FILES ${grimlode_documents} DESTINATION ${grimlode_documents_destination})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${grimlode_documents_destination})

if(NOT WIN32)
  set(grimlode_packaging ${PROJECT_SOURCE_DIR}/packaging)
  # The changelog's latest entry names the version being built.
  file(STRINGS ${grimlode_packaging}/changelog grimlode_changelog_head LIMIT_COUNT 1)
  if(NOT grimlode_changelog_head MATCHES "^grimlode-cli \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with '${grimlode_changelog_head}', not with "
                        "version ${PROJECT_VERSION}: add an entry for it")
  endif()
  # Compressed as Debian ships them: gzip -9, without a name or time stamp in the header.
  find_program(GRIMLODE_GZIP gzip REQUIRED)
  set(grimlode_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${grimlode_changelog}
    COMMAND ${GRIMLODE_GZIP} -9nc ${grimlode_packaging}/changelog > ${grimlode_changelog}
    DEPENDS ${grimlode_packaging}/changelog)
  set(grimlode_package_files ${grimlode_changelog})
  install(FILES ${grimlode_changelog} ${grimlode_packaging}/copyright
          DESTINATION ${grimlode_documents_destination})
  install(FILES ${grimlode_packaging}/grimlode-cli.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
          RENAME grimlode-cli)

  # The manual page is the program's own help (--help lists every command and option), laid
  # out by help2man; the program is run where it is built, so not in a cross build.
  find_program(GRIMLODE_HELP2MAN help2man)
  if(GRIMLODE_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
    set(grimlode_manual_page ${CMAKE_CURRENT_BINARY_DIR}/grimlode-cli.1)
    add_custom_command(OUTPUT ${grimlode_manual_page}.gz
      COMMAND ${GRIMLODE_HELP2MAN} --no-info --help-option=--help
              --version-string=${PROJECT_VERSION} --source=grimlode
              "--name=list, count and describe OGF model files" --output=${grimlode_manual_page}
              $<TARGET_FILE:grimlode-cli>
      COMMAND ${GRIMLODE_GZIP} -9nf ${grimlode_manual_page}
      DEPENDS grimlode-cli
      VERBATIM)
    list(APPEND grimlode_package_files ${grimlode_manual_page}.gz)
    install(FILES ${grimlode_manual_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(STATUS "Packages: help2man is missing (or the build is a cross build); no manual page")
  endif()
  # Built with the program (scripts/package.sh names this target).
  add_custom_target(grimlode-cli-package-files ALL DEPENDS ${grimlode_package_files})
endif()

set(CPACK_PACKAGE_NAME grimlode)
set(CPACK_PACKAGE_VENDOR "The Grimlode authors")
set(CPACK_PACKAGE_CONTACT "${GRIMLODE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
# Programs without their symbol tables, as packages ship them.
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME grimlode-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_NAME grimlode-cli)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRIMLODE_MAINTAINER}")
  # Below the summary line; CPack indents the lines.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "grimlode-cli walks a folder for OGF model files (*.ogf),
counts them by the type code in their header and prints the log, a description
of each file or a dump of its leading bytes, as text or as JSON.")
  # The library dependencies are read from the program by dpkg-shlibdeps (Debian's dpkg-dev).
  find_program(GRIMLODE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(GRIMLODE_FILE_COMMAND file)
  if(GRIMLODE_DPKG_SHLIBDEPS AND GRIMLODE_FILE_COMMAND)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    message(STATUS "Packages: dpkg-shlibdeps or file is missing; the Debian package will name "
                   "no library dependencies")
  endif()
endif()
include(CPack)
