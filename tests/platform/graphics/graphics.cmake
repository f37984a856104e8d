# Extra build steps of the graphics tests: the fixture generator writes GIF
# files with giflib's encoder, which the platform library links privately.
find_path(GRAPHICS_TEST_GIF_INCLUDE gif_lib.h REQUIRED)
file(GLOB graphics_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
foreach(src ${graphics_tests})
  get_filename_component(stem ${src} NAME_WE)
  string(REGEX REPLACE "_test$" "" stem ${stem})
  if(TARGET graphics_${stem})
    target_include_directories(graphics_${stem} PRIVATE ${GRAPHICS_TEST_GIF_INCLUDE})
    target_link_libraries(graphics_${stem} PRIVATE ${GIF_LIBRARY})
  endif()
endforeach()
# The format tests write JPEG fixtures with libjpeg's encoder.
pkg_check_modules(GRAPHICS_TEST_JPEG REQUIRED IMPORTED_TARGET libjpeg)
target_link_libraries(graphics_formats PRIVATE PkgConfig::GRAPHICS_TEST_JPEG)
# The text tests compare layouts with HarfBuzz's own shaping.
pkg_check_modules(GRAPHICS_TEST_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
target_link_libraries(graphics_text PRIVATE PkgConfig::GRAPHICS_TEST_HARFBUZZ)
# The importer tests write 16-bit PNG, tiled and multi-page TIFF and JPEG
# 2000 fixtures with the formats' own encoders.
pkg_check_modules(GRAPHICS_TEST_CODECS REQUIRED IMPORTED_TARGET libpng libtiff-4 libopenjp2)
target_link_libraries(graphics_importers PRIVATE PkgConfig::GRAPHICS_TEST_CODECS)
