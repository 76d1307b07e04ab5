# Install rules and packages. On Linux the command line goes to bin/ with its documents in
# share/doc/grimlode-cli, and `cpack` makes the Debian package grimlode-cli. On Windows both exes
# and the documents sit side by side in the program's folder, and `cpack` makes
# grimlode-<version>-win64.zip (the exes are linked statically, so nothing else is needed).
include(GNUInstallDirs)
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

set(CPACK_PACKAGE_NAME grimlode)
set(CPACK_PACKAGE_VENDOR "The Grimlode authors")
set(CPACK_PACKAGE_CONTACT "The Grimlode authors")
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
