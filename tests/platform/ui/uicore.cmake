# Extra build steps of the toolkit core's tests: the metrics test measures
# texts with FreeType itself, to compare with the toolkit's own measures.
if(TARGET ui_metrics)
  target_link_libraries(ui_metrics PRIVATE PkgConfig::FREETYPE)
endif()
