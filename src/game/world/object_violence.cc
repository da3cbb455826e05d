// The violence filter: critter death art that the violence level does not allow is replaced.
#include "game/world/art.h"
#include "game/base/game_config.h"
#include "game/world/object.h"
#include "game/world/object_local.h"

namespace drovane {

int fix_violence_level = -1;

namespace {

int violence_level_now()
{
    if (fix_violence_level != -1) {
        return fix_violence_level;
    }
    int level = 3;
    config_get_value(&game_config, "preferences", "violence_level", &level);
    return level;
}

// Animation codes of critter death art that the violence level replaces.
bool violent_animation(int level, int anim)
{
    switch (level) {
    case 0:
        return anim >= 51 && anim <= 63;
    case 1:
        return anim >= 51 && anim <= 61;
    case 2:
        return anim >= 51 && anim <= 56;
    default:
        return anim == 66;
    }
}

} // namespace

void obj_fix_violence_settings(int* fid)
{
    if (fid == nullptr || fid_type(*fid) != OBJ_TYPE_CRITTER) {
        return;
    }
    int anim = fid_anim_code(*fid);
    if (!violent_animation(violence_level_now(), anim)) {
        return;
    }
    int replacement = anim == 62 ? 48 : 49;
    *fid = art_id(OBJ_TYPE_CRITTER, fid_index(*fid), replacement, fid_weapon_code(*fid), fid_direction(*fid));
}

} // namespace drovane
