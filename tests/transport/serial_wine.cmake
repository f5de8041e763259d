# The serial port on a COM port of the Windows build under Wine: a pseudo-terminal on the
# host is mapped to COM5 of the build's Wine prefix, and a script plays the far end.
if(WIN32)
  add_executable(serial_wine_tests ${CMAKE_CURRENT_SOURCE_DIR}/transport/serial_wine/ComPortTest.cpp)
  target_link_libraries(serial_wine_tests PRIVATE mv_transport GTest::gtest_main)
  target_include_directories(serial_wine_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME transport_serial_wine_com_port
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/serial_wine.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                     $<TARGET_FILE:serial_wine_tests>)
    # COM5 of the prefix is this test's alone.
    set_tests_properties(transport_serial_wine_com_port PROPERTIES
                         SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK wine_com5)
  endif()
endif()
