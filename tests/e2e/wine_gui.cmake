# GUI scenarios of the Windows program under Wine: morvane.exe in a Wine prefix of the build on a
# virtual display of each scenario's own, driven with real input events (xdotool), against the
# Linux simulated router of a host build where a scenario installs (as the Windows morvane-cli
# tests do: MORVANE_HOST_BUILD, build/debug by default; scripts/test builds it first). Every
# tests/e2e/wine_gui/NAME.sh but lib.sh and program.sh is the test wine_gui_NAME.
# The scenarios run in lanes (MORVANE_WINE_GUI_LANES), each lane a Wine prefix of its own
# (wine-gui-LANE in the build folder), apart from the other Windows tests' one: its own Wine
# server and desktop, so that no window of another test takes the keyboard from the box a
# scenario answers. The scenarios of a lane share that prefix's single-instance lock and its
# foreground, so they run one at a time; the lanes run side by side, and beside the other tests.
# A scenario's lane follows from its place in the sorted list, so that the long ones spread.
if(TARGET morvane AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(MORVANE_HOST_BUILD ${CMAKE_SOURCE_DIR}/build/debug CACHE PATH
      "Linux build whose simulated router the Windows programs' tests run against")
  file(GLOB wine_gui_scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine_gui/*.sh)
  list(FILTER wine_gui_scenarios EXCLUDE REGEX "/(lib|program)\\.sh$")
  list(SORT wine_gui_scenarios)
  set(index 0)
  foreach(scenario ${wine_gui_scenarios})
    get_filename_component(name ${scenario} NAME_WE)
    math(EXPR lane "${index} % ${MORVANE_WINE_GUI_LANES} + 1")
    math(EXPR index "${index} + 1")
    add_test(NAME wine_gui_${name}
             COMMAND bash ${scenario} ${CMAKE_SOURCE_DIR}/cmake/wine-run ${CMAKE_BINARY_DIR}/wine-gui-${lane}
                     $<TARGET_FILE:morvane>
                     ${CMAKE_SOURCE_DIR} ${MORVANE_HOST_BUILD}/tools/routersim/routersim
                     $<TARGET_FILE:wine_cover_window>)
    set_tests_properties(wine_gui_${name} PROPERTIES TIMEOUT 420 LABELS gui SKIP_RETURN_CODE 77
                         RESOURCE_LOCK wine_gui_prefix_${lane} COST 1000)
  endforeach()
endif()
