// Statistics of critters and of the player.
#pragma once

namespace drovane {

struct Object;
struct CritterProtoData;

enum {
    STAT_PERCEPTION = 1,
    STAT_MAXIMUM_HIT_POINTS = 7,
    STAT_MAXIMUM_ACTION_POINTS = 8,
    STAT_GENDER = 34,
    STAT_COUNT = 38,
};

int stat_level(Object* critter, int stat);
void stat_set_defaults(CritterProtoData* data);
void stat_recalc_derived(Object* critter);
void stat_pc_set_defaults();
// The statistic's name; null above 37.
char* stat_name(int stat);

} // namespace drovane
