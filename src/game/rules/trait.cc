// Traits of the player: two choices out of sixteen that adjust statistics and skills.
#include "game/rules/trait.h"

#include <cstdio>

#include "game/base/message.h"
#include "game/rules/stat.h"
#include "game/base/game_time.h"
#include "game/world/object.h"
#include "plib/db/db.h"

namespace drovane {

namespace {

// Texts exist from trait_init to trait_exit; null (an empty text to callers) outside that time.
struct TraitDescription {
    char* name;
    char* description;
};

char no_text[] = "";

TraitDescription trait_data[TRAIT_COUNT];
// -1 marks an empty slot; it matches no case in trait_stat_term and so adds nothing.
int pc_trait[PC_TRAIT_MAX] = {-1, -1};

MessageList trait_message_file;
bool trait_messages_loaded = false;

// The values are the trait numbers stored in pc_trait and in saves, so they must not shift. A
// number without a name here, such as 3, can be held but adjusts nothing in this code.
enum {
    TRAIT_HEALING = 0,
    TRAIT_STRENGTH_FOR_ACTION = 1,
    TRAIT_AGILITY_FOR_LOAD = 2,
    TRAIT_CRITICALS = 4,
    TRAIT_NO_ARMOR_CLASS = 5,
    TRAIT_MELEE = 6,
    TRAIT_TALKER = 10,
    TRAIT_NIGHT = 13,
    TRAIT_SKILLS = 14,
    TRAIT_PRIMARIES = 15,
};

void trait_clear_texts()
{
    for (TraitDescription& row : trait_data) {
        row = TraitDescription{nullptr, nullptr};
    }
}

char* text_or_empty(char* text)
{
    return text != nullptr ? text : no_text;
}

char* trait_text(int num)
{
    MessageListItem item;
    item.num = num;
    return message_search(&trait_message_file, &item) ? item.text : no_text;
}

bool trait_is_valid(int trait)
{
    return static_cast<unsigned>(trait) < TRAIT_COUNT;
}

// Wide: a term may cancel a base value as large as int holds, and the two traits' terms add up.
long long trait_stat_term(int trait, int stat)
{
    switch (trait) {
    case TRAIT_HEALING:
        if (stat == STAT_HEALING_RATE) {
            return 2;
        }
        if (stat == STAT_RADIATION_RESISTANCE || stat == STAT_POISON_RESISTANCE) {
            // Cancels the stored base, so that only the bonus is left in stat_level: base 25 and
            // bonus 10 give 10. The raw base has to be read here, since stat_get_base would call
            // back into this function.
            return -static_cast<long long>(stat_get_base_direct(obj_dude, stat));
        }
        break;
    case TRAIT_STRENGTH_FOR_ACTION:
        if (stat == STAT_STRENGTH) {
            return 2;
        }
        if (stat == STAT_MAXIMUM_ACTION_POINTS) {
            return -2;
        }
        break;
    case TRAIT_AGILITY_FOR_LOAD:
        if (stat == STAT_AGILITY) {
            return 1;
        }
        if (stat == STAT_CARRY_WEIGHT) {
            // Takes back 10 of the 25 that stat_recalc_derived grants per point of strength. At a
            // stored strength of 5, a carry weight of 150 drops to 100.
            return -10LL * stat_get_base_direct(obj_dude, STAT_STRENGTH);
        }
        break;
    case TRAIT_CRITICALS:
        if (stat == STAT_CRITICAL_CHANCE) {
            return 10;
        }
        break;
    case TRAIT_NO_ARMOR_CLASS:
        if (stat == STAT_ARMOR_CLASS) {
            // Removes the base that comes from agility; the bonus and the combat term of
            // stat_level still count.
            return -static_cast<long long>(stat_get_base_direct(obj_dude, STAT_ARMOR_CLASS));
        }
        if (stat == STAT_SEQUENCE) {
            return 5;
        }
        break;
    case TRAIT_MELEE:
        if (stat == STAT_MELEE_DAMAGE) {
            return 4;
        }
        if (stat == STAT_BETTER_CRITICALS) {
            return -30;
        }
        break;
    case TRAIT_NIGHT:
        if (stat == STAT_PERCEPTION || stat == STAT_INTELLIGENCE) {
            // Depends on the clock, so the same statistic can read differently without any write:
            // -1 below 1800, +1 from 1800 on.
            return game_time_hour() < 1800 ? -1 : 1;
        }
        break;
    case TRAIT_PRIMARIES:
        // A negative index would pass this test too; trait_adjust_stat has turned it away before.
        if (stat < PRIMARY_STAT_COUNT) {
            return 1;
        }
        break;
    }
    return 0;
}

} // namespace

// Success is 1 here but 0 in stat_init, so a caller has to test for -1. The slots are emptied even
// when loading fails.
int trait_init()
{
    trait_reset();
    if (!message_init(&trait_message_file)) {
        return -1;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "trait.msg");
    if (!message_load(&trait_message_file, path)) {
        message_exit(&trait_message_file);
        return -1;
    }
    trait_messages_loaded = true;
    for (int trait = 0; trait < TRAIT_COUNT; trait++) {
        trait_data[trait].name = trait_text(100 + trait);
        trait_data[trait].description = trait_text(200 + trait);
    }
    return 1;
}

void trait_reset()
{
    pc_trait[0] = -1;
    pc_trait[1] = -1;
}

void trait_exit()
{
    // Comes before message_exit because the rows point into the list; afterwards text_or_empty
    // turns the nulls into empty texts.
    trait_clear_texts();
    if (trait_messages_loaded) {
        message_exit(&trait_message_file);
        trait_messages_loaded = false;
    }
}

int trait_save(DB_FILE* stream)
{
    return db_fwriteIntCount(stream, pc_trait, PC_TRAIT_MAX) == -1 ? -1 : 0;
}

int trait_read(DB_FILE* stream, int* traits)
{
    // Read and checked in a local array first, so on -1 the caller's two values, and with them
    // pc_trait in trait_load, stay as they were.
    int read[PC_TRAIT_MAX];
    if (db_freadIntCount(stream, read, PC_TRAIT_MAX) == -1) {
        return -1;
    }
    for (int trait : read) {
        if (trait != -1 && !trait_is_valid(trait)) {
            return -1;
        }
    }
    traits[0] = read[0];
    traits[1] = read[1];
    return 0;
}

int trait_load(DB_FILE* stream)
{
    int traits[PC_TRAIT_MAX];
    if (trait_read(stream, traits) == -1) {
        return -1;
    }
    pc_trait[0] = traits[0];
    pc_trait[1] = traits[1];
    return 0;
}

// Stores the numbers unchecked and recalculates nothing. Derived base values that rest on a
// primary statistic's trait term keep their old state until stat_recalc_derived runs.
void trait_set(int first, int second)
{
    pc_trait[0] = first;
    pc_trait[1] = second;
}

void trait_get(int* first, int* second)
{
    *first = pc_trait[0];
    *second = pc_trait[1];
}

char* trait_name(int trait)
{
    return trait_is_valid(trait) ? text_or_empty(trait_data[trait].name) : nullptr;
}

char* trait_description(int trait)
{
    return trait_is_valid(trait) ? text_or_empty(trait_data[trait].description) : nullptr;
}

int trait_pic(int trait)
{
    // Pictures 55 to 70 of the skill panel art.
    return trait_is_valid(trait) ? 55 + trait : 0;
}

int trait_level(int trait)
{
    // -1 marks an empty slot: it is no trait the player holds.
    if (!trait_is_valid(trait)) {
        return 0;
    }
    return pc_trait[0] == trait || pc_trait[1] == trait ? 1 : 0;
}

long long trait_adjust_stat(int stat)
{
    // The cast makes a negative index huge, so one test refuses it together with age, gender and
    // the current values, which take no trait term.
    if (static_cast<unsigned>(stat) > STAT_POISON_RESISTANCE) {
        return 0;
    }
    long long adjustment = 0;
    for (int trait : pc_trait) {
        adjustment += trait_stat_term(trait, stat);
    }
    return adjustment;
}

// Traits 14 and 15 shift every skill by 10 in opposite directions and cancel out when both are
// held. Trait 10 comes on top: held with trait 15, skill 3 gets -10 - 10 = -20 and skill 6 gets
// -10 + 15 = 5.
int trait_adjust_skill(int skill)
{
    constexpr int skill_count = 18;
    if (static_cast<unsigned>(skill) >= skill_count) {
        return 0;
    }
    int adjustment = 0;
    bool primaries = trait_level(TRAIT_PRIMARIES) != 0;
    bool skills = trait_level(TRAIT_SKILLS) != 0;
    if (primaries && !skills) {
        adjustment -= 10;
    } else if (skills && !primaries) {
        adjustment += 10;
    }
    if (trait_level(TRAIT_TALKER) != 0) {
        if (skill == 6 || skill == 7 || skill == 14 || skill == 15) {
            adjustment += 15;
        } else if (skill <= 5) {
            adjustment -= 10;
        }
    }
    return adjustment;
}

} // namespace drovane
