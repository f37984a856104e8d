# Extra build steps of the toolkit core (platform/ui).
#
# The toolkit measures texts through FreeType (platform/ui/TextMetrics.cpp),
# so the platform library links it; the metrics test measures with FreeType
# itself to compare.
if(NOT TARGET PkgConfig::UIFREETYPE)
  pkg_check_modules(UIFREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
endif()
target_link_libraries(platform PRIVATE PkgConfig::UIFREETYPE)
if(TARGET ui_metrics)
  target_link_libraries(ui_metrics PRIVATE PkgConfig::UIFREETYPE)
endif()

# Four-character codes ('VPDE') are the toolkit's vocabulary; GCC reports
# each multi-character constant unless told not to.
file(GLOB ui_core_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
foreach(src ${ui_core_tests})
  get_filename_component(stem ${src} NAME_WE)
  string(REGEX REPLACE "_test$" "" stem ${stem})
  if(TARGET ui_${stem})
    target_compile_options(ui_${stem} PRIVATE -Wno-multichar)
  endif()
endforeach()
