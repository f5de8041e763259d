set(MORVANE_FUZZ_LIBS_install mv_sequence mv_console mv_transport mv_platform)
# A whole install takes tens of milliseconds under the sanitizers: fewer runs than the others.
set(MORVANE_FUZZ_RUN_install -runs=600)
