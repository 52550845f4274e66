// Notices over the war map: a text (CR LF separated lines, '~' centring a line) in
// a framed box drawn into the view buffer, centred over the whole view, shown until
// the player dismisses it; the view buffer and the screen are as before afterwards.
#pragma once

// Nothing shows for a null or empty text.
void view_show_notice(const char* text);
