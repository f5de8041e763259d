# Installs in real time through real sockets, the simulated router running as a process of its
# own (tests/e2e/realtime/*.cpp). They take about a minute each: label "realtime".
if(TARGET routersim AND NOT WIN32)
  file(GLOB realtime_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/realtime/*.cpp)
  if(realtime_srcs)
    add_executable(e2e_realtime_tests ${realtime_srcs})
    target_link_libraries(e2e_realtime_tests PRIVATE mv_app GTest::gmock GTest::gtest_main)
    target_compile_definitions(e2e_realtime_tests PRIVATE MORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                               ROUTERSIM_PROGRAM="$<TARGET_FILE:routersim>")
    add_dependencies(e2e_realtime_tests routersim)
    if(TARGET morvane-cli)
      # Some of them run morvane-cli as the operator would.
      target_compile_definitions(e2e_realtime_tests PRIVATE MORVANE_CLI_PROGRAM="$<TARGET_FILE:morvane-cli>")
      add_dependencies(e2e_realtime_tests morvane-cli)
    endif()
    morvane_discover_tests(e2e_realtime_tests PROPERTIES LABELS realtime TIMEOUT 600 COST 100)
  endif()
endif()
