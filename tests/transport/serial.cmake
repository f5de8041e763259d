# The serial port component's tests run over pseudo-terminals with the component's real
# threads, in a program of their own so that the ThreadSanitizer run (ctest -L threads) takes them.
if(NOT WIN32)
  file(GLOB serial_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/transport/serial/*.cpp)
  add_executable(serial_tests ${serial_srcs})
  target_link_libraries(serial_tests PRIVATE mv_transport GTest::gmock GTest::gtest_main)
  target_compile_definitions(serial_tests PRIVATE MORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                  MORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  morvane_discover_tests(serial_tests PROPERTIES LABELS threads TIMEOUT 120)
endif()

# The component against the simulated router's serial console, where the tools are built
# and pseudo-terminals exist.
if(TARGET mv_routersim AND NOT WIN32)
  file(GLOB serial_router_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/transport/serial_router/*.cpp)
  add_executable(serial_router_tests ${serial_router_srcs})
  target_link_libraries(serial_router_tests PRIVATE mv_transport mv_routersim GTest::gmock GTest::gtest_main)
  target_include_directories(serial_router_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/transport/serial)
  morvane_discover_tests(serial_router_tests PROPERTIES LABELS threads TIMEOUT 120)
endif()
