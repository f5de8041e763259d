set(MORVANE_FUZZ_LIBS_profile mv_app)
