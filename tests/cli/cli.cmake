# morvane-cli's front end on the virtual clock against the simulated router in-process.
if(TARGET mv_routersim)
  file(GLOB cli_router_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cli/router/*.cpp)
  if(cli_router_srcs)
    morvane_add_test_program(cli_router_tests SOURCES ${cli_router_srcs} LIBS mv_cli mv_routersim)
  endif()
endif()

# morvane-cli against the simulated router, both as processes on loopback, in real time.
set(cli_install_cases telnet serial refused failure interrupt nopassword usage sameport console check
    restart-new-telnet restart-new-serial restart-old-telnet restart-old-serial restart-gone-telnet
    restart-gone-serial)
if(TARGET morvane-cli AND TARGET routersim AND NOT WIN32)
  foreach(case ${cli_install_cases})
    add_test(NAME cli_install_${case}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/cli/cli_install.sh ${CMAKE_SOURCE_DIR} ${case}
                     $<TARGET_FILE:routersim> $<TARGET_FILE:morvane-cli>)
    set_tests_properties(cli_install_${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS cli COST 100)
  endforeach()
endif()

# The Windows program under Wine against the Linux simulated router of a host build (the
# router is built on POSIX only). The serial path is left out: the simulated router's console
# is a pseudo-terminal, which a Windows program cannot open as a COM port.
if(TARGET morvane-cli AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(MORVANE_HOST_BUILD ${CMAKE_SOURCE_DIR}/build/debug CACHE PATH
      "Linux build whose simulated router the Windows programs' tests run against")
  list(FILTER cli_install_cases EXCLUDE REGEX "serial$")
  foreach(case ${cli_install_cases})
    add_test(NAME cli_install_${case}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/cli/cli_install.sh ${CMAKE_SOURCE_DIR} ${case}
                     ${MORVANE_HOST_BUILD}/tools/routersim/routersim
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:morvane-cli>)
    set_tests_properties(cli_install_${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS cli COST 100)
  endforeach()
endif()
