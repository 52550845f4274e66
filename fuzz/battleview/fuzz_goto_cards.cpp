// The go-to list's cards over arbitrary unit records and types: whatever a saved
// unit holds, every bar keeps to the card's 41 rows (strength and reserve together),
// and the attack lamps to the 10 the card holds, the lit ones among them.
#include "battle/state/records.h"
#include "battleview/goto_list.h"
#include "gamedata/unit_type.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    const int slot = p[0] % BATTLE_SIDE_SPLIT;
    p += 4;
    BattleUnit& u = battle_units[slot];
    size_t n = std::min(size_t(BATTLE_UNIT_SAVED_BYTES), size_t(end - p));
    std::memcpy(&u, p, n);
    p += n;
    UnitType& t = unit_types[u.type % UNIT_TYPE_COUNT];
    n = std::min(sizeof t, size_t(end - p));
    std::memcpy(&t, p, n);
    const GotoCardMeasures m = goto_card_measures(slot);
    const auto in_bar = [](int32_t rows) { return rows >= 0 && rows <= GOTO_BAR_MAX; };
    if (!in_bar(m.morale_rows) || !in_bar(m.ap_rows) || !in_bar(m.strength_rows) || !in_bar(m.reserve_rows) ||
        m.strength_rows + m.reserve_rows > GOTO_BAR_MAX)
        std::abort();
    if (m.lamps < 0 || m.lamps > GOTO_LAMPS_MAX || m.lamps_lit < 0 || m.lamps_lit > m.lamps) std::abort();
    if (goto_card_measures(-1).lamps != 0 || goto_card_measures(BATTLE_UNIT_SLOTS).ap_rows != 0) std::abort();
    return 0;
}
