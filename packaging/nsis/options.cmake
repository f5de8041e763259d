# Read by cpack for each package kind it makes: the installer is named for what it is.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "morvane-${CPACK_PACKAGE_VERSION}-setup")
endif()
