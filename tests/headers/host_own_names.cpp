// The same host as host_own_names.c, compiled as C++.
#include "host_own_names.c"
