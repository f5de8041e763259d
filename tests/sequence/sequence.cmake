# The install sequence against the simulated router (tests/sequence/router/*.cpp), over telnet
# and over the serial console with the serial port's threads, where the tools are built.
if(TARGET mv_routersim)
  file(GLOB sequence_router_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sequence/router/*.cpp)
  if(sequence_router_srcs)
    add_executable(sequence_router_tests ${sequence_router_srcs})
    target_link_libraries(sequence_router_tests PRIVATE mv_sequence mv_routersim GTest::gmock GTest::gtest_main)
    target_include_directories(sequence_router_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sequence)
    target_compile_definitions(sequence_router_tests PRIVATE MORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    morvane_discover_tests(sequence_router_tests PROPERTIES LABELS threads TIMEOUT 300)
  endif()
endif()
