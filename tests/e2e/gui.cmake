# GUI scenarios: the real program on a virtual display (Xvfb), driven with real input events
# (xdotool). Every tests/e2e/gui/NAME.sh but the helper library lib.sh is the test gui_NAME.
if(TARGET morvane AND NOT WIN32)
  file(GLOB gui_scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/gui/*.sh)
  list(FILTER gui_scenarios EXCLUDE REGEX "/lib\\.sh$")
  foreach(scenario ${gui_scenarios})
    get_filename_component(name ${scenario} NAME_WE)
    add_test(NAME gui_${name} COMMAND bash ${scenario} $<TARGET_FILE:morvane> ${CMAKE_SOURCE_DIR})
    set_tests_properties(gui_${name} PROPERTIES TIMEOUT 300 LABELS gui COST 100)
  endforeach()
endif()
