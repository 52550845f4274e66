// The bottom bar over arbitrary unit and cell records: the input fills two units,
// the cell under the pointer with its neighbours, the map's object lists and the
// kinds' values, then the cards, the strip and the bar in both modes are drawn. Every
// picture must stay inside the bar.
#include "battle/state/bar_link.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/bar_bottom.h"
#include "battleview/bar_card.h"
#include "battleview/bar_state.h"
#include "fuzz/ui/fuzz_box_font.h"
#include "gamedata/loaders.h"
#include "gamedata/unit_type.h"
#include "host/dos.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

std::string temp_dir;

void remove_temp_dir() {
    std::error_code ec;
    std::filesystem::remove_all(temp_dir, ec);
}

// A game directory without archives, a font of small boxes, the start-up's bar
// pictures of their sizes.
void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    char tmpl[] = "/tmp/tvfuzz-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir || !dos_map_drive('C', dir) || dos_set_drive('C') != 0) std::abort();
    temp_dir = dir;
    std::atexit(remove_temp_dir);
    fuzz_load_box_font();
    static uint8_t lamp[16], pip[81], clean[BAR_SIZE];
    std::memset(lamp, 40, sizeof lamp);
    std::memset(pip, 41, sizeof pip);
    std::memset(clean, 5, sizeof clean);
    interface_pictures[PIC_ULED_ON] = {"ULED_ON.LZ", 16, lamp, 16};
    interface_pictures[PIC_ULED_OFF] = {"ULED_OFF.LZ", 16, lamp, 16};
    interface_pictures[PIC_ZLED_ON] = {"ZLED_ON.LZ", 16, lamp, 16};
    interface_pictures[PIC_LEV_GFK] = {"LEV_GFK.LZ", 81, pip, 81};
    interface_pictures[PIC_LISTA_0] = {"LISTA_0.LZ", BAR_SIZE, clean, BAR_SIZE};
    panel_load_pictures();
    view_geometry_compute(&view_geometry, 640, 480, 1577472);
    map_width = 20;
    map_height = 20;
    map_row_stride = 20 * MAP_CELL_SIZE;
    for (int n = 0; n < OTHER_TEXT_SLOTS; ++n) std::strcpy(other_texts[n], "Text");
}

template <class T> void take(T* dst, const uint8_t*& p, const uint8_t* end) {
    size_t n = std::min(sizeof(T), size_t(end - p));
    std::memcpy(dst, p, n);
    p += n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    if (size < 8) return 0;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    const int a = p[0] % 100, b = p[1] % 100, mode = p[2] & 1;
    const int cell = p[3] % 400, selected = int(p[4]) - 28, other = int(p[5]) - 28;
    p += 8;
    take(reinterpret_cast<uint8_t(*)[BATTLE_UNIT_SAVED_BYTES]>(&battle_units[a]), p, end);
    take(reinterpret_cast<uint8_t(*)[BATTLE_UNIT_SAVED_BYTES]>(&battle_units[b]), p, end);
    take(&unit_types[battle_units[a].type % UNIT_TYPE_COUNT], p, end);
    for (int k = -1; k <= 1; ++k) take(&map_cells[(cell + 400 + k * 20) % 400], p, end);
    take(&map_wall_pieces[0], p, end);
    take(&map_bridge_tiles[0], p, end);
    take(&map_special_objects[0], p, end);
    take(&wall_kinds[0], p, end);
    take(&bridge_kinds[0], p, end);
    take(&special_object_kinds[0], p, end);
    map_wall_piece_count = map_bridge_tile_count = map_special_object_count = special_object_count = 1;
    panel_button_count = 0;
    panel_draw_unit_card(a, other, CARD_LEFT);
    panel_draw_unit_card(b, a, CARD_RIGHT);
    panel_draw_unit_strip(a, b);
    panel_draw_bottom_bar(mode ? cell : b + 1, mode, cell, selected);
    panel_draw_bottom_bar(int(p < end ? *p : 0) - 3, 2, -1, a);
    return 0;
}
