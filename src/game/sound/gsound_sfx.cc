// Sound effects: loading by name with critter fall-backs, the four-effect limit, volume by distance,
// the effect name builders and the button clicks.
// Up the layers: sound effect names are built from an object's art, its prototype, its weapon and its stats.
#include "compat.h"
#include "game/world/art.h"
#include "game/sound/gsound.h"
#include "game/sound/gsound_local.h"
#include "game/rules/item.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/sound/sfxcache.h"
#include "game/rules/stat.h"
#include "int/audio.h"
#include "int/sound.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/win.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace drovane {

namespace {

// Loads, names and plays sound effects, keeping a shared count of the loaded ones so that a load
// is refused once four are active. The name builders write an upper-case file stem into one static
// buffer; a loader turns that stem into a path, tries substitute names for critters, and returns a
// sound that has taken a place in the count. The place comes back through the end callback,
// through a failed load, or through deletion before playing. Callers therefore build a name, load
// it, then either play or delete the sound, and use the name before building another.
constexpr int kMaxActiveEffects = 4;
constexpr const char* kSfxDir = "sound\\sfx\\";

// Room for twelve characters and the terminator; snprintf cuts longer names. Each builder call
// overwrites the previous name, so a caller that needs two names must copy the first.
char sfx_file_name[13];
// Indexed by the weapon action, 0 to 4. Only the last letter, H, makes the weapon name depend on
// the target.
const char snd_lookup_weapon_type[] = "RAOFH";
const char snd_lookup_scenery_action[] = "OCLNU";

// Critter art whose effect files are missing borrows those of another base name.
const char* const kSfxAliasSources[2] = { "CRHULK", "CRHUSK" };
const char* const kSfxAliasTarget = "CRBRUT";

// Gives back the place taken in gsound_load_effect. Other reasons are ignored so that one sound
// cannot free its place twice.
void gsound_internal_effect_callback(void* /*userData*/, int reason)
{
    if (reason == SOUND_CALLBACK_ENDED) {
        gsound_active_effect_counter--;
    }
}

// Can be called again on the same sound after a failure, which is how the substitute names are
// tried without setting up file access, callback and volume anew.
bool gsound_try_load(Sound* sound, const std::string& stem)
{
    std::string path = std::string(kSfxDir) + stem + ".ACM";
    return soundLoad(sound, path.c_str()) == SOUND_NO_ERROR;
}

// Sets up one sound, takes a place for it, then tries the exact name and its substitutes in turn.
// The limit is not checked here; gsound_load_sound does that first. On success the place stays
// taken, and on failure it is given back and null is returned.
Sound* gsound_load_effect(const char* name, Object* object)
{
    Sound* sound = soundAllocate(SOUND_TYPE_MEMORY | SOUND_TYPE_FIRE_AND_FORGET, 0x0A);
    if (sound == nullptr) {
        gsound_debug_printf(" Can't allocate sound for effect. ");
        gsound_debug_printf("soundAllocate returned: %d, %s\n", 0, soundError(0));
        gsound_debug_printf("failed.\n");
        return nullptr;
    }
    int rc;
    // File access must be chosen before the first load attempt, since soundLoad reads through
    // these functions. The sound cache serves the data when it is running; otherwise the archive
    // is read directly, with no write function.
    if (sfxc_is_initialized()) {
        rc = soundSetFileIO(sound, sfxc_cached_open, sfxc_cached_close, sfxc_cached_read, sfxc_cached_write,
            sfxc_cached_seek, sfxc_cached_tell, sfxc_cached_file_size);
    } else {
        rc = soundSetFileIO(sound, audioOpen, audioCloseFile, audioRead, nullptr, audioSeek, gsound_compressed_tell,
            audioFileSize);
    }
    if (rc != SOUND_NO_ERROR) {
        gsound_debug_printf("Can't set file IO on sound effect.\n");
        gsound_debug_printf("soundSetFileIO returned: %d, %s\n", rc, soundError(rc));
        soundDelete(sound);
        gsound_debug_printf("failed.\n");
        return nullptr;
    }
    rc = soundSetCallback(sound, gsound_internal_effect_callback, nullptr);
    if (rc != SOUND_NO_ERROR) {
        gsound_debug_printf("failed because the callback could not be set.\n");
        gsound_debug_printf("soundSetCallback returned: %d, %s\n", rc, soundError(rc));
        soundDelete(sound);
        return nullptr;
    }
    soundVolume(sound, sndfx_volume);
    // Counted only after every setup step has succeeded, so the early returns above have nothing
    // to give back.
    gsound_active_effect_counter++;

    if (gsound_try_load(sound, name)) {
        gsound_debug_printf("succeeded.\n");
        return sound;
    }

    // Names shorter than the six-letter stem have no rest to keep.
    const char* rest = std::strlen(name) > 6 ? name + 6 : "";
    // Critter names starting with H or N fall back to a generic human set that keeps the letters
    // after the sixth. For a female critter, NABLUEAN is tried as HFXXXXAN and then as HMXXXXAN.
    if (object != nullptr && fid_type(object->fid) == OBJ_TYPE_CRITTER && (name[0] == 'H' || name[0] == 'N')) {
        char c = name[1];
        // An A in second place does not tell the sex, so the critter's gender stat picks F or M;
        // any other letter is kept as it is.
        if (c == 'A') {
            c = stat_level(object, STAT_GENDER) != 0 ? 'F' : 'M';
        }
        std::string alias = std::string("H") + c + "XXXX" + rest;
        gsound_debug_printf("tyring %s ", alias.c_str());
        if (gsound_try_load(sound, alias)) {
            gsound_debug_printf("succeeded (with alias).\n");
            return sound;
        }
        // The female set may lack a file that the male set has, so the male one is the last
        // resort.
        if (c == 'F') {
            alias = std::string("HMXXXX") + rest;
            gsound_debug_printf("tyring %s ", alias.c_str());
            if (gsound_try_load(sound, alias)) {
                gsound_debug_printf("succeeded (with male alias).\n");
                return sound;
            }
        }
    } else if (std::strncmp(name, kSfxAliasSources[0], 6) == 0 || std::strncmp(name, kSfxAliasSources[1], 6) == 0) {
        // CRHULKBA becomes CRBRUTBA. The comparison is case-sensitive, which suits the upper-case
        // names from the builders; a lower-case name gets no substitute here.
        std::string alias = std::string(kSfxAliasTarget) + rest;
        gsound_debug_printf("tyring %s ", alias.c_str());
        if (gsound_try_load(sound, alias)) {
            gsound_debug_printf("succeeded (with alias).\n");
            return sound;
        }
    }

    // Every name failed, so the place taken before the first attempt is returned by hand.
    gsound_active_effect_counter--;
    soundDelete(sound);
    gsound_debug_printf("failed.\n");
    return nullptr;
}

// Both tables hold five letters, which the range check relies on; a table of another length needs
// another bound. Scenery action 2 gives L, and action 5 or -1 gives X.
char action_letter(const char* table, int action)
{
    return action >= 0 && action < 5 ? table[action] : 'X';
}

char* finish_name()
{
    compat_strupr(sfx_file_name);
    return sfx_file_name;
}

// Groups the material number into a letter: 0 to 2 give M, 3 gives W, 4 to 6 give S. Anything
// else, including a target whose prototype cannot be used, gives F.
char material_letter(Object* target)
{
    // By the target's art; the material is read only from a prototype of that same kind, whose record has it.
    int type = fid_type(target->fid);
    Proto* proto = nullptr;
    if ((type != OBJ_TYPE_ITEM && type != OBJ_TYPE_SCENERY && type != OBJ_TYPE_WALL) || pid_type(target->pid) != type
        || proto_ptr(target->pid, &proto) == -1) {
        return 'F';
    }
    int material;
    switch (type) {
    case OBJ_TYPE_ITEM:
        material = proto->item.data.material;
        break;
    case OBJ_TYPE_SCENERY:
        material = proto->scenery.data.material;
        break;
    // Only walls reach this case, because the check above lets just three kinds through.
    default:
        material = proto->wall.data.material;
        break;
    }
    if (material >= 0 && material <= 2) {
        return 'M';
    }
    if (material == 3) {
        return 'W';
    }
    if (material >= 4 && material <= 6) {
        return 'S';
    }
    return 'F';
}

// Does nothing when effects are off or all places are taken, so a click is simply dropped. The
// sound is not kept after playing; its place returns through the end callback.
void gsound_button_sound(const char* name)
{
    if (!gsound_initialized || !gsound_sfx_enabled || gsound_active_effect_counter >= kMaxActiveEffects) {
        return;
    }
    Sound* sound = gsound_load_sound(name, nullptr);
    if (sound != nullptr) {
        soundPlay(sound);
    }
}

} // namespace

// Returns null when effects are off, the name is null, four effects are active or no file loads.
// Without an object, the human substitutes for H and N names are not tried.
Sound* gsound_load_sound(const char* name, Object* object)
{
    if (!gsound_initialized || !gsound_sfx_enabled || name == nullptr) {
        return nullptr;
    }
    gsound_debug_printf("Loading sound file %s%s...", name, ".ACM");
    if (gsound_active_effect_counter >= kMaxActiveEffects) {
        gsound_debug_printf("failed because there are already %d active effects.\n", gsound_active_effect_counter);
        return nullptr;
    }
    return gsound_load_effect(name, object);
}

static const GsoundSfxTestHooks* sfx_test_hooks = nullptr;

// Keeps the pointer and not a copy, so the table must outlive its use.
void gsound_set_sfx_test_hooks(const GsoundSfxTestHooks* hooks)
{
    sfx_test_hooks = hooks;
}

// A load hook replaces the whole call, before any check of the sound state. Otherwise the volume
// is scaled by the effects setting: 10922 at a setting of 16384 gives 5461. With both values at
// most 32767 the product fits in an int.
Sound* gsound_load_sound_volume(const char* name, Object* object, int volume)
{
    if (sfx_test_hooks != nullptr && sfx_test_hooks->load_sound_volume != nullptr)
        return sfx_test_hooks->load_sound_volume(name, object, volume);
    Sound* sound = gsound_load_sound(name, object);
    if (sound != nullptr) {
        soundVolume(sound, volume * sndfx_volume / 32767);
    }
    return sound;
}

int gsound_play_sfx_file(const char* name)
{
    Sound* sound = gsound_load_sound(name, nullptr);
    if (sound == nullptr) {
        return -1;
    }
    soundPlay(sound);
    return 0;
}

// Scales the volume like gsound_load_sound_volume but loads directly, so the load hook does not
// see this call.
int gsound_play_sfx_file_volume(const char* name, int volume)
{
    Sound* sound = gsound_load_sound(name, nullptr);
    if (sound == nullptr) {
        return -1;
    }
    soundVolume(sound, volume * sndfx_volume / 32767);
    soundPlay(sound);
    return 0;
}

// Returns 0 once the sound has been handed to soundPlay, whose own result is not looked at.
int gsound_play_sound(Sound* sound)
{
    if (!gsound_initialized || !gsound_sfx_enabled || sound == nullptr) {
        return -1;
    }
    soundPlay(sound);
    return 0;
}

// The result is 0 even when the sound is null or effects are off.
int gsnd_anim_sound(void* sound, void* /*unused*/)
{
    gsound_play_sound(static_cast<Sound*>(sound));
    return 0;
}

// Meant for effects that were loaded but not started. One that is already playing is left alone
// and gives its place back when it ends.
void gsound_delete_sfx(Sound* sound)
{
    if (sfx_test_hooks != nullptr && sfx_test_hooks->delete_sfx != nullptr) {
        sfx_test_hooks->delete_sfx(sound);
        return;
    }
    if (!gsound_initialized || !gsound_sfx_enabled || sound == nullptr) {
        return;
    }
    if (soundPlaying(sound)) {
        gsound_debug_printf("Trying to manually delete a sound effect after it has started playing.\n");
        return;
    }
    // Deleting a loaded effect runs its end callback, which already gives its place back; counting it
    // here as well would let more than four effects load.
    bool endsThroughCallback = sound->callback != nullptr && sound->engineBuffer != -1;
    // The callback and buffer fields are read before this call because the sound must not be
    // touched after it.
    if (soundDelete(sound) != SOUND_NO_ERROR) {
        gsound_debug_printf("Unable to delete sound effect -- active effect counter may get out of sync.\n");
        return;
    }
    // Without a callback or buffer no end callback runs, so the place is given back here.
    if (!endsThroughCallback) {
        gsound_active_effect_counter--;
    }
}

void gsound_sfx_enable()
{
    if (gsound_initialized) {
        gsound_sfx_enabled = true;
    }
}

// Blocks later loads and plays but does not stop sounds already playing, and leaves the count as
// it is.
void gsound_sfx_disable()
{
    if (gsound_initialized) {
        gsound_sfx_enabled = false;
    }
}

bool gsound_sfx_is_enabled()
{
    return gsound_sfx_enabled;
}

int gsound_active_effect_count()
{
    return gsound_active_effect_counter;
}

// Clears the count without deleting sounds. An effect that is still loaded and ends later would
// take the count below zero.
void gsound_active_effect_reset()
{
    gsound_active_effect_counter = 0;
}

// Null objects and kinds numbered above scenery get full volume, as does anything overlapping the
// display window. The rest fade with the distance to the player, measured against the player's
// perception.
int gsound_compute_relative_volume(Object* object)
{
    if (object == nullptr || fid_type(object->fid) > OBJ_TYPE_SCENERY) {
        return 32767;
    }
    // An object held by another is placed where its outermost holder is; without a holder its own
    // position counts.
    Object* place = obj_top_environment(object);
    if (place == nullptr) {
        place = object;
    }
    Rect bound;
    obj_bound(place, &bound);
    Rect view;
    Rect overlap;
    if (win_get_rect(display_win, &view) == 0 && rect_inside_bound(&bound, &view, &overlap) == 0) {
        return 32767;
    }
    return gsound_distance_volume(obj_dist(place, obj_dude), stat_level(obj_dude, STAT_PERCEPTION));
}

// With perception 5, distance 5 gives 32767, distance 7 gives 24030 and distance 10 gives 10922.
// For distances of zero or more, a perception of zero is caught by the two early returns, so the
// division is not reached with it.
int gsound_distance_volume(int distance, int perception)
{
    if (distance <= perception) {
        return 32767;
    }
    if (distance >= 2 * perception) {
        return 10922;
    }
    return 32767 - (distance - perception) * 21844 / perception;
}

// Joins the base name of the critter's art with two letters for the animation and weapon. Returns
// null, leaving the buffer as it was, when the critter is null or either art lookup fails.
char* gsnd_build_character_sfx_name(Object* critter, int anim, int extra)
{
    if (critter == nullptr) {
        return nullptr;
    }
    char base[16] = {};
    if (art_get_base_name(fid_type(critter->fid), critter->fid & 0xFFF, base) == -1) {
        return nullptr;
    }
    // The weapon code sits in bits 12 to 15 of the art id, so 0x4005 means code 4 with art index
    // 5. Animation 38 takes the code from extra instead.
    int weapon = anim == 38 ? extra : (critter->fid >> 12) & 0xF;
    char first = 0;
    char second = 0;
    if (art_get_code(anim, weapon, &first, &second) == -1) {
        return nullptr;
    }
    // For these animations extra selects a variant by replacing the first letter, so this must
    // follow the art_get_code call that fills it in.
    if (anim == 20 || anim == 21) {
        if (extra == 2) {
            first = 'Y';
        } else if (extra == 3) {
            first = 'Z';
        }
    } else if ((anim == 16 || anim == 17) && extra == 4) {
        first = 'Z';
    }
    std::snprintf(sfx_file_name, sizeof(sfx_file_name), "%.8s%c%c", base, first, second);
    return finish_name();
}

// A six-letter name gives an eight-character stem. Shorter names are padded with spaces on the
// left, so WIND becomes A, two spaces, WIND1.
char* gsnd_build_ambient_sfx_name(const char* name)
{
    std::snprintf(sfx_file_name, sizeof(sfx_file_name), "A%6s%1d", name, 1);
    return finish_name();
}

char* gsnd_build_interface_sfx_name(const char* name)
{
    std::snprintf(sfx_file_name, sizeof(sfx_file_name), "N%6s%1d", name, 1);
    return finish_name();
}

// Action 4 in hit mode 0 with sound code A against a target of material 3 gives WHA1WXX1.
char* gsnd_build_weapon_sfx_name(int action, Object* weapon, int hitMode, Object* target)
{
    char actionLetter = action_letter(snd_lookup_weapon_type, action);
    char soundCode = static_cast<char>(item_w_sound_id(weapon));
    // Actions 0 and 2 always use 1; the others use 1 for hit modes 0, 2 and 4, and 2 for the rest.
    int digit = (action != 0 && action != 2 && hitMode != 0 && hitMode != 2 && hitMode != 4) ? 2 : 1;
    char targetLetter = 'X';
    if (actionLetter == 'H' && target != nullptr) {
        int damageType = item_w_damage_type(weapon);
        // These damage types keep the X, so their hit sound does not vary with the target.
        if (damageType != 3 && damageType != 5 && damageType != 6) {
            int type = fid_type(target->fid);
            targetLetter = (type == OBJ_TYPE_ITEM || type == OBJ_TYPE_SCENERY || type == OBJ_TYPE_WALL)
                ? material_letter(target)
                : 'F';
        }
    }
    std::snprintf(sfx_file_name, sizeof(sfx_file_name), "W%c%c%1d%cXX%1d", actionLetter, soundCode, digit,
        targetLetter, 1);
    return finish_name();
}

// Type 1 gives P and any other type A: action 1 on DOOR becomes SPCDOOR1 or SACDOOR1.
char* gsnd_build_scenery_sfx_name(int type, int action, const char* name)
{
    std::snprintf(sfx_file_name, sizeof(sfx_file_name), "S%c%c%4s%1d", type == 1 ? 'P' : 'A',
        action_letter(snd_lookup_scenery_action, action), name, 1);
    return finish_name();
}

// Action 0 with code A gives SODOORSA for scenery art and IOCNTNRA otherwise. A null object takes
// the container form with code A.
char* gsnd_build_open_sfx_name(Object* object, int action)
{
    char letter = action_letter(snd_lookup_scenery_action, action);
    Proto* proto = nullptr;
    bool found = object != nullptr && proto_ptr(object->pid, &proto) != -1;
    // The art decides between door and container, but the code is read only from a prototype of that kind: a
    // script may dress any object in other art, and another kind's record is shorter.
    if (object != nullptr && fid_type(object->fid) == OBJ_TYPE_SCENERY) {
        found = found && pid_type(object->pid) == OBJ_TYPE_SCENERY;
        char code = found ? static_cast<char>(proto->scenery.data.soundId) : 'A';
        std::snprintf(sfx_file_name, sizeof(sfx_file_name), "S%cDOORS%c", letter, code);
    } else {
        // A container without a prototype sounds like the plain one.
        found = found && pid_type(object->pid) == OBJ_TYPE_ITEM;
        char code = found ? static_cast<char>(proto->item.data.soundId) : 'A';
        std::snprintf(sfx_file_name, sizeof(sfx_file_name), "I%cCNTNR%c", letter, code);
    }
    return finish_name();
}

// The button callbacks pass fixed lower-case stems straight to the loader, without the shared name
// buffer, so a click does not overwrite a name a caller has just built.
void gsound_red_butt_press(int, int)
{
    gsound_button_sound("ib1p1xx1");
}

void gsound_red_butt_release(int, int)
{
    gsound_button_sound("ib1lu1x1");
}

void gsound_toggle_butt_press(int, int)
{
    gsound_button_sound("toggle");
}

// Uses the same file as the press, unlike the other buttons, which have separate press and release
// sounds.
void gsound_toggle_butt_release(int, int)
{
    gsound_button_sound("toggle");
}

void gsound_med_butt_press(int, int)
{
    gsound_button_sound("ib2p1xx1");
}

void gsound_med_butt_release(int, int)
{
    gsound_button_sound("ib2lu1x1");
}

void gsound_lrg_butt_press(int, int)
{
    gsound_button_sound("ib3p1xx1");
}

void gsound_lrg_butt_release(int, int)
{
    gsound_button_sound("ib3lu1x1");
}

} // namespace drovane
