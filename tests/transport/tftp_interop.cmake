# Real TFTP clients from Debian against tftp-serve on a free loopback port. Every name
# contains "interop": the sanitizer run leaves these out.
if(MORVANE_TOOLS AND NOT WIN32)
  foreach(client tftp-hpa atftp curl netascii)
    add_test(NAME transport_tftp_interop_${client}
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tftp_interop.sh $<TARGET_FILE:tftp-serve> ${client})
    set_tests_properties(transport_tftp_interop_${client} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
endif()
