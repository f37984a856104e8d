# The pane tests on the product's own bundle load it through the plug-in
# calls: the bundle must be built, and the sample printer's PPD is theirs.
if(TARGET shell_pane_files)
  add_dependencies(shell_pane_files orvel_features)
  target_compile_definitions(shell_pane_files PRIVATE
    ORVEL_SAMPLE_PPD="${PROJECT_SOURCE_DIR}/host/samples/Orvel-Sample.ppd")
endif()
