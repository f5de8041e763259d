# What `cpack` packs from a build tree:
#   Linux:   a Debian package (cpack -G DEB): the program, morvane-cli, tftp-serve and the
#            simulated router in /usr/bin; the README with its pictures, the examples and the
#            simulated router's notes in /usr/share/doc/morvane, laid out as in the sources so
#            that the README's paths hold there. Its postinst gives morvane and morvane-cli the
#            right to serve TFTP on port 69 and to send the ICMP echo check.
#   Windows: a zip (cpack -G ZIP, from the MinGW build): the program, morvane-cli.exe and
#            tftp-serve.exe, linked statically so no DLLs go with them, with the README, its
#            pictures and the examples beside them; and the same as an installer
#            morvane-VERSION-setup.exe (cpack -G NSIS, where NSIS's makensis is installed; the
#            script is packaging/nsis/NSIS.template.in), which also adds a Start-menu shortcut
#            and the firewall rule for the program's TFTP server, and an uninstaller.

# The README's pictures go with it: a picture added to the README is packed after the next build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
set(morvane_doc_pictures "")
file(STRINGS ${CMAKE_SOURCE_DIR}/README.md readme_lines REGEX "docs/images/")
foreach(line ${readme_lines})
  string(REGEX MATCHALL "docs/images/[A-Za-z0-9_.-]+\\.png" found "${line}")
  list(APPEND morvane_doc_pictures ${found})
endforeach()
list(REMOVE_DUPLICATES morvane_doc_pictures)
list(TRANSFORM morvane_doc_pictures PREPEND ${CMAKE_SOURCE_DIR}/)

if(WIN32)
  set(morvane_programs morvane morvane-cli tftp-serve)
  set(morvane_bin_dir .)
  set(morvane_doc_dir .)
else()
  set(morvane_programs morvane morvane-cli tftp-serve routersim)
  set(morvane_bin_dir bin)
  set(morvane_doc_dir share/doc/morvane)
endif()

foreach(program ${morvane_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${morvane_bin_dir})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${morvane_doc_dir})
install(FILES ${morvane_doc_pictures} DESTINATION ${morvane_doc_dir}/docs/images)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples DESTINATION ${morvane_doc_dir})
if(TARGET routersim)
  install(FILES ${CMAKE_SOURCE_DIR}/tools/routersim/README.md DESTINATION ${morvane_doc_dir}/tools/routersim)
endif()

set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR "morvane developers")
set(CPACK_PACKAGE_CONTACT "morvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wizard that installs a router firmware package over the router's command line")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME morvane-${PROJECT_VERSION}-win64)
  find_program(MORVANE_MAKENSIS makensis)
  if(MORVANE_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
  endif()
  # The installer: the script of our own, its file name (set per generator), and the names
  # Windows shows: the Program Files folder, the Start menu, Apps and Features.
  set(CPACK_MODULE_PATH ${CMAKE_SOURCE_DIR}/packaging/nsis ${CMAKE_MODULE_PATH})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/nsis/options.cmake)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Tessarine)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tessarine)
  set(CPACK_NSIS_DISPLAY_NAME Tessarine)
  set(CPACK_NSIS_PACKAGE_NAME Tessarine)
  set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Tessarine installs a router firmware package onto one router: it reads the package
description, logs in over telnet or a serial console, checks and compacts the flash,
serves each file from its own read-only TFTP server and sets the install preference.

This package holds the program (morvane), its terminal front end (morvane-cli), the
stand-alone TFTP server (tftp-serve), the simulated router (routersim) and the examples.")
  # The libraries come from dpkg-shlibdeps. setcap is what the postinst needs, and the
  # program's message boxes and file dialog look up Qt's Japanese catalogue (qtbase_ja.qm)
  # in Qt's translations folder, where qt6-translations-l10n puts it.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin, qt6-translations-l10n")
  # The windows are in Japanese and need a font that has it.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")

  # Programs that get port 69 and the ICMP echo through file capabilities. tftp-serve gets
  # none: it serves any folder on any port it is told, so the capability would let every
  # local user open any privileged UDP port; it is run on a high port or with sudo instead.
  set(MORVANE_CAPABLE_PROGRAMS "${CPACK_PACKAGING_INSTALL_PREFIX}/bin/morvane ${CPACK_PACKAGING_INSTALL_PREFIX}/bin/morvane-cli")
  configure_file(${CMAKE_SOURCE_DIR}/packaging/deb/postinst.in ${CMAKE_BINARY_DIR}/packaging/deb/postinst
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                 WORLD_READ WORLD_EXECUTE)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/deb/postinst)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)

# Packaging tests: not in the sanitizer builds, whose programs are no release material.
if(MORVANE_TESTS AND NOT MORVANE_SANITIZE AND NOT MORVANE_TSAN)
  add_subdirectory(tests/package)
endif()
