/*
 * Changes nothing and returns 0, which stands for no limit.
 */
#include "OpenFileLimit.h"

long RaiseOpenFileLimit() { return 0; }
