# morvane-cli against the simulated router, both as processes on loopback, in real time.
if(TARGET morvane-cli AND TARGET routersim AND NOT WIN32)
  foreach(case telnet serial refused failure interrupt nopassword usage sameport)
    add_test(NAME cli_install_${case}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/cli/cli_install.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${case})
    set_tests_properties(cli_install_${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS cli)
  endforeach()
endif()
