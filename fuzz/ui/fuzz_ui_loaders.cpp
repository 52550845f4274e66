// The picture, font and quick-help loaders on arbitrary bytes: the first byte picks the loader,
// the rest is the file. Whatever they accept is drawn into a bounded buffer.
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/ui_help.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Takes the low two bits of the first byte as the loader: 0 a single frame, 1 an animation, 2 a
// font, 3 help zones. Pictures and fonts are drawn only after their check accepts them, onto a 64
// by 48 canvas that is registered for the run, so that its bounds are known, and unregistered at
// the end. Help zones are not drawn but looked up again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t mode = data[0] % 4;
    std::vector<uint8_t> file(data + 1, data + size);
    static uint8_t canvas[64 * 48];
    picture_register_buffer(canvas, 64, 48);
    // Row 20, column 30: 34 columns and 28 rows remain, so a larger frame meets the canvas edge.
    uint8_t* mid = canvas + 20 * 64 + 30;
    if (mode == 0) {
        if (picture_validate_frame(file.data(), uint32_t(file.size()))) {
            sprite_draw(mid, reinterpret_cast<const ByteRunFrame*>(file.data()), 64);
            sprite_draw_mode(canvas, reinterpret_cast<const ByteRunFrame*>(file.data()), 2, 64);
        }
    } else if (mode == 1) {
        if (picture_validate_animation(file.data(), uint32_t(file.size())))
            for (int32_t i = 0; i < file[0]; ++i)
                sprite_draw(mid, picture_animation_frame(file.data(), i), 64);
    } else if (mode == 3) {
        // The parser is given no length, so the text needs a closing NUL.
        file.push_back(0);
        help_parse_zones(reinterpret_cast<const char*>(file.data()), 3, 4, data[0] & 4);
        // The point a zone starts at must hit some zone, though not always the same one, as zones
        // may overlap.
        for (int32_t i = 0; i < help_zone_count; ++i)
            if (help_zone_at(help_zones[i].x, help_zones[i].y) < 0) __builtin_trap();
    } else {
        if (font_init(file.data(), uint32_t(file.size()))) {
            static const char* texts[] = {"Hello, world!",
                                          ("\001\x77"
                                           "colour \xB7\xD6 end"),
                                          "~centred line"};
            for (uint8_t shadow : {0, 1}) {
                text_shadow = shadow;
                for (const char* t : texts) {
                    text_draw(t, mid, 64, 119);
                    text_draw_clipped(t, canvas, 40, 64, 119);
                    text_draw_centred(t, canvas + 40 * 64, 64, 64, 119);
                    text_draw_justified(t, canvas + 10 * 64, 64, 64, 119);
                    char out[64];
                    text_word_wrap_bounded(t, out, 30, sizeof out);
                }
            }
            text_shadow = 1;
        }
        // Done after a refused font too, and before the vector with the font's bytes is freed.
        font_clear();
    }
    picture_unregister_buffer(canvas);
    return 0;
}
