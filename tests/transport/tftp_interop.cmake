# Real TFTP clients from Debian against tftp-serve on a free loopback port. Every name
# contains "interop": the sanitizer run leaves these out.
if(MORVANE_TOOLS AND NOT WIN32)
  foreach(client tftp-hpa atftp curl netascii)
    add_test(NAME transport_tftp_interop_${client}
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tftp_interop.sh ${client} $<TARGET_FILE:tftp-serve>)
    set_tests_properties(transport_tftp_interop_${client} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
endif()

# The Windows tftp-serve under Wine, to the Linux clients.
if(TARGET tftp-serve AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  foreach(client tftp-hpa netascii)
    add_test(NAME transport_tftp_interop_${client}
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tftp_interop.sh ${client}
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tftp-serve>)
    set_tests_properties(transport_tftp_interop_${client} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
endif()
