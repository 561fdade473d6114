/* fast_obj's implementation, compiled once and in C, as it is written. */
#define FAST_OBJ_IMPLEMENTATION
#include <fast_obj.h>
