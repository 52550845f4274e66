#include "platform/keyboard.h"

// The handler itself comes with the input layer; until then nothing is installed.
int key_install() { return 1; }
void key_remove() {}
