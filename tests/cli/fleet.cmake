# morvane-cli --fleet against eight simulated routers, each a process of its own on its own
# loopback address, in real time.
if(TARGET morvane-cli AND TARGET routersim AND NOT WIN32)
  foreach(case mixed badfile interrupt hangup pipe other waves restart)
    add_test(NAME cli_fleet_${case}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/cli/fleet_install.sh ${CMAKE_SOURCE_DIR} ${case}
                     $<TARGET_FILE:routersim> $<TARGET_FILE:morvane-cli>)
    set_tests_properties(cli_fleet_${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400 LABELS cli COST 100)
  endforeach()
endif()

# The playbook of examples/ansible with the local connection against two simulated routers.
if(TARGET morvane-cli AND TARGET routersim AND NOT WIN32)
  add_test(NAME cli_fleet_ansible
           COMMAND ${CMAKE_SOURCE_DIR}/tests/cli/fleet_ansible.sh ${CMAKE_SOURCE_DIR}
                   $<TARGET_FILE:routersim> $<TARGET_FILE:morvane-cli>)
  set_tests_properties(cli_fleet_ansible PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400 LABELS cli COST 100)
endif()
