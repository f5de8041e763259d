# The real program's --help and bad options where no display is.
if(TARGET morvane AND NOT WIN32)
  add_test(NAME app_options_without_display
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/options_without_display.sh $<TARGET_FILE:morvane>)
  set_tests_properties(app_options_without_display PROPERTIES TIMEOUT 60)
endif()
