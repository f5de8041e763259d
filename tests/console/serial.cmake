# The console channel and the login over a real serial port (a pseudo-terminal) with the serial
# component's threads, in a program of their own so that the ThreadSanitizer run
# (ctest -L threads) takes them.
if(NOT WIN32)
  file(GLOB console_serial_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/console/serial/*.cpp)
  add_executable(console_serial_tests ${console_serial_srcs})
  target_link_libraries(console_serial_tests PRIVATE mv_console GTest::gmock GTest::gtest_main)
  target_include_directories(console_serial_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/console
                                                          ${CMAKE_CURRENT_SOURCE_DIR}/transport/serial)
  morvane_discover_tests(console_serial_tests PROPERTIES LABELS threads TIMEOUT 120)
endif()

# The channel and the login against the simulated router, where the tools are built.
if(TARGET mv_routersim)
  file(GLOB console_router_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/console/router/*.cpp)
  if(console_router_srcs)
    add_executable(console_router_tests ${console_router_srcs})
    target_link_libraries(console_router_tests PRIVATE mv_console mv_routersim GTest::gmock GTest::gtest_main)
    target_include_directories(console_router_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/console
                                                            ${CMAKE_CURRENT_SOURCE_DIR}/transport/serial)
    target_compile_definitions(console_router_tests PRIVATE MORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    morvane_discover_tests(console_router_tests PROPERTIES LABELS threads TIMEOUT 180)
  endif()
endif()
