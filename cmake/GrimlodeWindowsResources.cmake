# The exes' identity on Windows: the version resource, built from the project version, and the
# application manifest (resources/version_info.rc, included by each exe's own .rc file).
set(GRIMLODE_VERSION_NUMBERS ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
foreach(part PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND GRIMLODE_VERSION_NUMBERS 0)
  else()
    list(APPEND GRIMLODE_VERSION_NUMBERS ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN GRIMLODE_VERSION_NUMBERS "," GRIMLODE_VERSION_NUMBERS)
set(GRIMLODE_GENERATED_RESOURCES ${CMAKE_BINARY_DIR}/generated/resources)
configure_file(${CMAKE_CURRENT_LIST_DIR}/grimlode_version.h.in
               ${GRIMLODE_GENERATED_RESOURCES}/grimlode_version.h @ONLY)

# grimlode_identify(<target> <.rc file>): compiles the .rc into the target; the resource
# compiler does not report what a .rc includes, so the included files are listed here.
function(grimlode_identify target rc_file)
  target_sources(${target} PRIVATE ${rc_file})
  target_include_directories(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:RC>:${GRIMLODE_GENERATED_RESOURCES}>)
  set_property(SOURCE ${rc_file} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
    ${PROJECT_SOURCE_DIR}/resources/version_info.rc
    ${PROJECT_SOURCE_DIR}/resources/grimlode.manifest
    ${GRIMLODE_GENERATED_RESOURCES}/grimlode_version.h)
endfunction()

grimlode_identify(grimlode ${PROJECT_SOURCE_DIR}/resources/grimlode.rc)
grimlode_identify(grimlode-cli ${PROJECT_SOURCE_DIR}/resources/grimlode-cli.rc)
