# The shell tests' bundle ShellTest.plugin: the product's resources with the
# recording panels of recording/ as its executable, so the shell's entry
# points load six panels that log every call. The shell programs that drive
# the entry points find it through ORVEL_SHELL_TEST_BUNDLE. Of the drawn
# artwork it carries the previous button's arrow only, so that the shell
# shows an arrow button with its picture and hides the one without.
set(SHELL_TEST_BUNDLE ${CMAKE_CURRENT_BINARY_DIR}/ShellTest.plugin)
file(GLOB_RECURSE SHELL_TEST_RESOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Resources/*)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ShellTest.plugin.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SHELL_TEST_BUNDLE}/Contents/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Resources ${SHELL_TEST_BUNDLE}/Contents/Resources
  COMMAND ${CMAKE_COMMAND} -E rm -f ${SHELL_TEST_BUNDLE}/Contents/Resources/Info.plist
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/recording/Info.plist ${SHELL_TEST_BUNDLE}/Contents/Info.plist
  COMMAND orvel-artwork ${CMAKE_CURRENT_BINARY_DIR}/shell-test-artwork
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/shell-test-artwork/ButtonGraphic_MacUp.png
          ${SHELL_TEST_BUNDLE}/Contents/Resources/ButtonGraphic_MacUp.png
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/ShellTest.plugin.stamp
  DEPENDS ${SHELL_TEST_RESOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/recording/Info.plist orvel-artwork
  COMMENT "Assembling the shell tests' bundle"
  VERBATIM)
add_custom_target(shell_test_bundle_files DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/ShellTest.plugin.stamp)

add_library(shell_recording_panels MODULE ${CMAKE_CURRENT_SOURCE_DIR}/recording/RecordingPanels.cpp)
target_link_libraries(shell_recording_panels PRIVATE platform)
target_include_directories(shell_recording_panels PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
set_target_properties(shell_recording_panels PROPERTIES
  PREFIX "" SUFFIX "" OUTPUT_NAME RecordingPanels
  LIBRARY_OUTPUT_DIRECTORY ${SHELL_TEST_BUNDLE}/Contents/Linux)
add_dependencies(shell_recording_panels shell_test_bundle_files)

foreach(test shell_entry shell_panelhost shell_two_panes shell_paperlist_ipp)
  if(TARGET ${test})
    add_dependencies(${test} shell_recording_panels)
    target_compile_definitions(${test} PRIVATE ORVEL_SHELL_TEST_BUNDLE="${SHELL_TEST_BUNDLE}"
      ORVEL_SAMPLE_PPD="${PROJECT_SOURCE_DIR}/host/samples/Orvel-Sample.ppd")
  endif()
endforeach()
