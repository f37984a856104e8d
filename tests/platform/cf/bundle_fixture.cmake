# The fixture bundle of the bundle and plug-in tests, built into the build
# tree: Fixture.bundle with its information dictionary and resources from
# fixture_bundle/Fixture.bundle and its executable Contents/Linux/FixturePlugIn
# from fixture_bundle/fixture_plugin.cpp.
set(CF_FIXTURE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/fixture_bundle/Fixture.bundle)
set(CF_FIXTURE_BUNDLE ${CMAKE_CURRENT_BINARY_DIR}/cf_fixtures/Fixture.bundle)

file(GLOB_RECURSE CF_FIXTURE_FILES CONFIGURE_DEPENDS ${CF_FIXTURE_SOURCE}/*)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/cf_fixtures/Fixture.bundle.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CF_FIXTURE_BUNDLE}/Contents/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CF_FIXTURE_SOURCE} ${CF_FIXTURE_BUNDLE}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/cf_fixtures/Fixture.bundle.stamp
  DEPENDS ${CF_FIXTURE_FILES}
  COMMENT "Assembling the fixture bundle"
  VERBATIM)
add_custom_target(cf_fixture_bundle_files DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/cf_fixtures/Fixture.bundle.stamp)

add_library(cf_fixture_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/fixture_bundle/fixture_plugin.cpp)
target_link_libraries(cf_fixture_plugin PRIVATE platform)
set_target_properties(cf_fixture_plugin PROPERTIES
  PREFIX "" SUFFIX "" OUTPUT_NAME FixturePlugIn
  LIBRARY_OUTPUT_DIRECTORY ${CF_FIXTURE_BUNDLE}/Contents/Linux)
add_dependencies(cf_fixture_plugin cf_fixture_bundle_files)

foreach(test cf_bundle cf_plugin)
  if(TARGET ${test})
    add_dependencies(${test} cf_fixture_plugin)
    target_compile_definitions(${test} PRIVATE ORVEL_FIXTURE_BUNDLE="${CF_FIXTURE_BUNDLE}")
  endif()
endforeach()
