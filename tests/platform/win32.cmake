# The Windows views are a library of their own (platform/ui/win32); their tests are in the
# platform tests of the Windows build.
if(WIN32 AND TARGET mv_platform_win32)
  target_link_libraries(platform_tests PRIVATE mv_platform_win32)
endif()
