# The Windows program by keyboard alone: the Linux program's scenario tests/e2e/gui/keys_wait.sh,
# run with morvane.exe under Wine (its lib.sh is then the one beside this file).
. "$(dirname "$0")/../gui/keys_wait.sh"
