#include "platform/pointer.h"

// The handler itself comes with the input layer; until then nothing is installed.
int pointer_init() { return 1; }
void pointer_shutdown() {}
