#include "battle/state/stats_ranks.h"

#include "platform/rng.h"

int stats_calc_rank_threshold(const UnitType& t, int level) {
    if (level < 2) return 0;
    if (level == 2) return t.exp_t1;
    float step = static_cast<float>(level - 2) * 0.125f;
    float q = step * step;
    float product = static_cast<float>(static_cast<double>(int64_t{t.exp_t2} - t.exp_t1) * q);
    double sum = 2.0 * static_cast<double>(t.exp_t1) + static_cast<double>(product);
    // Types come from a data file: a curve beyond the 32-bit range is cut, not undefined.
    if (sum >= 2147483647.0) return INT32_MAX;
    if (sum <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(sum);
}

int stats_calc_rank(const UnitType& t, int32_t experience) {
    if (experience < t.exp_t1 || t.exp_t1 == 0) return 0;
    if (experience < 2 * int64_t{t.exp_t1}) return 1;
    for (int level = 3; level <= 12; ++level)
        if (stats_calc_rank_threshold(t, level) > experience) return level - 2;
    return STATS_MAX_RANK;
}

int32_t stats_roll_experience(const UnitType& t, int level, int randomise) {
    int32_t x = stats_calc_rank_threshold(t, level);
    if (!randomise) return x;
    int64_t band = (int64_t{stats_calc_rank_threshold(t, level + 1)} - x) / 2;
    // A curve that falls (t2 below t1) gives a negative band; as an unsigned bound it
    // would draw from a huge range.
    if (band < 0) band = 0;
    return static_cast<int32_t>(x + int64_t{rng_below(static_cast<uint32_t>(band))});
}
