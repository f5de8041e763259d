# The Wine prefix the Windows tests run in (cmake/wine-run) stands for a Japanese Windows: its
# locale and the fonts the windows ask for are checked by a program of their own, since a
# missing font only shows as boxes in place of the text.
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  morvane_add_test_program(wine_desktop_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/JapaneseDesktopTest.cpp
                           LIBS gdi32 user32)
endif()
