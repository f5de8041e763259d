#!/bin/sh
# One short fuzz run as the test command makes it: the seed corpus replayed in full, then a
# fixed number of runs from a fixed seed, so that every run of the tests explores the same
# inputs. What it adds goes into a folder of the build tree that starts empty each time (a
# find of an earlier run would change what this one explores).
# Usage: short_run.sh FOUND_DIR ARTIFACT_DIR SEED_CORPUS TARGET [libFuzzer options...]
set -eu
found=$1 artifacts=$2 corpus=$3 target=$4
shift 4
rm -rf "$found"
mkdir -p "$found" "$artifacts"
exec "$target" -seed=1 -artifact_prefix="$artifacts/" "$@" "$found" "$corpus"
