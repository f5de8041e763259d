# The Wine prefix the Windows tests run in (cmake/wine-run) stands for a Japanese Windows: its
# locale and the fonts the windows ask for are checked by a program of their own, since a
# missing font only shows as boxes in place of the text.
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  morvane_add_test_program(wine_desktop_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/JapaneseDesktopTest.cpp
                           LIBS gdi32 user32)
endif()

# The installer (cpack's NSIS package of this build), installed and uninstalled under Wine. It
# starts the installed window program where the build has one, so it runs in the last GUI
# scenarios' lane, in its prefix, and takes the program's single-instance lock there as they do.
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR AND TARGET morvane-cli AND TARGET tftp-serve)
  add_test(NAME package_installer
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installer_test.sh ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                   $<IF:$<TARGET_EXISTS:morvane>,1,0> ${CMAKE_SOURCE_DIR}/cmake/wine-run ${CMAKE_BINARY_DIR}/wine-gui-${MORVANE_WINE_GUI_LANES}
                   $<TARGET_FILE:morvane-cli> ${CMAKE_SOURCE_DIR})
  set_tests_properties(package_installer PROPERTIES LABELS package TIMEOUT 600
                      RESOURCE_LOCK wine_gui_prefix_${MORVANE_WINE_GUI_LANES} COST 1000)
endif()

# A window of another Windows program, which the GUI scenarios put over the program's.
if(WIN32)
  add_executable(wine_cover_window WIN32 ${CMAKE_CURRENT_LIST_DIR}/CoverWindow.cpp)
  target_link_options(wine_cover_window PRIVATE -municode)
endif()

# Pictures of the Windows program's windows under Wine for the README (not a test).
if(TARGET morvane AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  add_custom_target(wine_pictures
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/pictures.sh ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:morvane>
            ${CMAKE_SOURCE_DIR} ${MORVANE_HOST_BUILD}/tools/routersim/routersim $<TARGET_FILE:wine_cover_window>
            ${CMAKE_SOURCE_DIR}/docs/images
    DEPENDS morvane
    USES_TERMINAL
    COMMENT "Pictures of the windows under Wine into docs/images")
endif()
