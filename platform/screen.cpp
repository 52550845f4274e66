#include "platform/screen.h"

void screen_set_text_mode() {}
