# The PPD-localisation plug-in of the PPD tests: two host bundles carrying
# the product's bundle identifier, each with a "PimCups.plugin" in its
# Resources folder, assembled in the build tree from tests/shell/fixtures/:
#   PimCupsHost.plugin        its PimCups exports InvokeLocalizedPPD
#   PimCupsSilentHost.plugin  its PimCups exports no InvokeLocalizedPPD
set(PIMCUPS_FIXTURE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/fixtures)
set(PIMCUPS_FIXTURE_DIR ${CMAKE_CURRENT_BINARY_DIR}/pimcups_fixtures)

set(pimcups_plugin_targets)
foreach(host PimCupsHost PimCupsSilentHost)
  set(host_source ${PIMCUPS_FIXTURE_SOURCE}/${host}.plugin)
  set(host_bundle ${PIMCUPS_FIXTURE_DIR}/${host}.plugin)
  file(GLOB_RECURSE host_files CONFIGURE_DEPENDS ${host_source}/*)
  add_custom_command(
    OUTPUT ${PIMCUPS_FIXTURE_DIR}/${host}.stamp
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${host_source} ${host_bundle}
    COMMAND ${CMAKE_COMMAND} -E touch ${PIMCUPS_FIXTURE_DIR}/${host}.stamp
    DEPENDS ${host_files}
    COMMENT "Assembling the ${host} fixture bundle"
    VERBATIM)
  add_custom_target(${host}_fixture_files DEPENDS ${PIMCUPS_FIXTURE_DIR}/${host}.stamp)

  add_library(${host}_pimcups MODULE ${PIMCUPS_FIXTURE_SOURCE}/pimcups_fixture.cpp)
  target_include_directories(${host}_pimcups PRIVATE ${ORVEL_CUPS_INCLUDE_DIR})
  target_link_libraries(${host}_pimcups PRIVATE ${ORVEL_CUPS_LIBRARY})
  if(host STREQUAL "PimCupsSilentHost")
    target_compile_definitions(${host}_pimcups PRIVATE PIMCUPS_WITHOUT_ENTRY)
  endif()
  set_target_properties(${host}_pimcups PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME PimCups
    LIBRARY_OUTPUT_DIRECTORY ${host_bundle}/Contents/Resources/PimCups.plugin/Contents/Linux)
  add_dependencies(${host}_pimcups ${host}_fixture_files)
  list(APPEND pimcups_plugin_targets ${host}_pimcups)
endforeach()

if(TARGET shell_ppd_pimcups)
  add_dependencies(shell_ppd_pimcups ${pimcups_plugin_targets})
  target_compile_definitions(shell_ppd_pimcups PRIVATE
    ORVEL_PIMCUPS_HOST="${PIMCUPS_FIXTURE_DIR}/PimCupsHost.plugin"
    ORVEL_PIMCUPS_SILENT_HOST="${PIMCUPS_FIXTURE_DIR}/PimCupsSilentHost.plugin")
endif()
