# The real program started twice under one lock.
if(TARGET morvane AND NOT WIN32)
  add_test(NAME app_single_start
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/single_start.sh $<TARGET_FILE:morvane>
                   ${CMAKE_SOURCE_DIR}/examples/package/vx500-240.ini)
  set_tests_properties(app_single_start PROPERTIES TIMEOUT 120)
endif()
