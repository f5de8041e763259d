# tftp-serve without the privilege to bind port 69 names the cause and the remedy.
if(MORVANE_TOOLS AND NOT WIN32)
  add_test(NAME transport_tftp_serve_privilege
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tftp_serve_privilege.sh $<TARGET_FILE:tftp-serve>)
  set_tests_properties(transport_tftp_serve_privilege PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()

# tftp-serve names every read request it refuses.
if(MORVANE_TOOLS AND NOT WIN32)
  add_test(NAME transport_tftp_serve_refused
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tftp_serve_refused.sh $<TARGET_FILE:tftp-serve>)
  set_tests_properties(transport_tftp_serve_refused PROPERTIES TIMEOUT 60)
endif()
