#!/bin/sh
# The Windows program as the GUI scenarios start it: under Wine, in the build's prefix, so
# that the process the scenario waits for is the program itself (wine-run and wine exec it).
exec "$WINE_GUI_RUN" "$WINE_GUI_PREFIX" "$WINE_GUI_EXE" "$@"
