# Four-character codes are multi-character constants, the toolkit's
# vocabulary: the robot's tests use them as the product does.
file(GLOB robot_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
foreach(src ${robot_test_sources})
  get_filename_component(stem ${src} NAME_WE)
  string(REGEX REPLACE "_test$" "" stem ${stem})
  target_compile_options(robot_${stem} PRIVATE -Wno-multichar)
endforeach()
