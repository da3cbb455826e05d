// Perks: the player's ranks in numbered advantages, their requirements, statistic bundles and skill bonuses.
#include "game/rules/perk.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "game/base/message.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/world/object.h"
#include "plib/db/db.h"

namespace drovane {

namespace {

// Keeps the player's rank in each of 64 numbered perks and decides from one constant table which
// can be taken. A row is either a selectable perk, whose primaries are minimums, or a bundle with
// maxRank -1, whose primaries are amounts to add. perk_add and perk_sub move a rank and the
// statistic bonus together, while the effect functions change bonuses on a critter and leave the
// ranks alone. Skill bonuses are worked out from the ranks on request and stored nowhere.
// perk_init has to run before the texts can be read.
struct PerkDescription {
    // -1: never taken, a bundle of statistic changes that armour and withdrawal apply.
    int maxRank;
    int minLevel;
    // -1 for none; otherwise the statistic that gets statAmount for each rank taken and each
    // effect applied.
    int stat;
    int statAmount;
    // -1 for no skill requirement. Zero cannot serve as the mark, because row 24 requires skill 0
    // at 80.
    int skill;
    int skillMinimum;
    // Minimum primary values of a selectable perk; amounts added to them for a bundle.
    int primaries[PRIMARY_STAT_COUNT];
};

// The row index is the perk number, which also indexes saved ranks and message numbers, so rows
// must not be reordered. Rows 0 to 52 are selectable and rows 53 to 63 are bundles. Row 2, for
// example, adds 2 to statistic 11 per rank, up to 6 at its third rank.
constexpr PerkDescription perk_data[PERK_COUNT] = {
    {1, 3, -1, 0, -1, 0, {0, 5, 0, 0, 0, 0, 0}},
    {1, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 6, 0}},
    {3, 3, 11, 2, -1, 0, {6, 0, 0, 0, 0, 6, 0}},
    {3, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 5, 0}},
    {2, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 6, 6}},
    {1, 9, -1, 0, -1, 0, {0, 6, 0, 0, 6, 7, 0}},
    {3, 3, 13, 2, -1, 0, {0, 6, 0, 0, 0, 0, 0}},
    {3, 3, 14, 1, -1, 0, {0, 0, 6, 0, 0, 0, 0}},
    {3, 6, 15, 5, -1, 0, {0, 0, 0, 0, 0, 0, 6}},
    {3, 3, -1, 0, -1, 0, {0, 6, 0, 0, 0, 0, 0}},
    {3, 3, -1, 0, -1, 0, {0, 0, 0, 6, 0, 0, 0}},
    {3, 6, 31, 15, -1, 0, {0, 0, 6, 0, 4, 0, 0}},
    {3, 3, 24, 10, -1, 0, {0, 0, 6, 0, 0, 0, 6}},
    {3, 3, 12, 50, -1, 0, {6, 0, 6, 0, 0, 0, 0}},
    {2, 6, -1, 0, -1, 0, {0, 7, 0, 0, 6, 0, 0}},
    {1, 6, -1, 0, 8, 50, {0, 0, 0, 0, 0, 6, 0}},
    {3, 3, -1, 0, 17, 40, {0, 0, 6, 0, 6, 0, 0}},
    {1, 9, -1, 0, 15, 60, {0, 0, 0, 7, 0, 0, 0}},
    {3, 6, -1, 0, -1, 0, {0, 0, 0, 0, 6, 0, 0}},
    {3, 3, -1, 0, 6, 40, {0, 7, 0, 0, 5, 6, 0}},
    {1, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 8}},
    {1, 9, 16, 20, -1, 0, {0, 6, 0, 0, 0, 4, 6}},
    {1, 6, -1, 0, -1, 0, {0, 7, 0, 0, 5, 0, 0}},
    {1, 18, -1, 0, 3, 80, {8, 0, 0, 0, 0, 8, 0}},
    {1, 18, -1, 0, 0, 80, {0, 8, 0, 0, 0, 8, 0}},
    {1, 18, -1, 0, 8, 80, {0, 0, 0, 0, 0, 10, 0}},
    {3, 12, 8, 1, -1, 0, {0, 0, 0, 0, 0, 5, 0}},
    {1, 15, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {3, 12, -1, 0, -1, 0, {0, 0, 4, 0, 0, 0, 0}},
    {2, 9, 9, 5, -1, 0, {0, 0, 0, 0, 0, 4, 0}},
    {1, 6, 32, 25, -1, 0, {0, 0, 3, 0, 0, 0, 0}},
    {1, 12, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 12, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 12, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 12, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {3, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 6, -1, 0, -1, 0, {0, 4, 0, 0, 0, 0, 0}},
    {1, 9, -1, 0, 8, 80, {0, 0, 0, 0, 0, 8, 0}},
    {1, 6, -1, 0, 8, 60, {0, 0, 0, 0, 0, 0, 0}},
    {1, 12, -1, 0, -1, 0, {0, 0, 0, 10, 0, 0, 0}},
    {1, 9, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 8}},
    {1, 9, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 9, -1, 0, -1, 0, {0, 0, 5, 0, 0, 0, 0}},
    {2, 6, -1, 0, 17, 40, {0, 0, 6, 0, 0, 0, 0}},
    {1, 9, -1, 0, 17, 25, {0, 0, 0, 0, 5, 0, 0}},
    {1, 3, -1, 0, -1, 0, {0, 8, 0, 0, 0, 0, 0}},
    {1, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 7}},
    {3, 6, -1, 0, -1, 0, {0, 6, 0, 0, 0, 0, 0}},
    {3, 3, -1, 0, -1, 0, {0, 0, 0, 0, 0, 5, 0}},
    {3, 3, -1, 0, -1, 0, {0, 0, 0, 0, 4, 0, 0}},
    {3, 3, -1, 0, -1, 0, {0, 0, 0, 0, 4, 0, 0}},
    {1, 12, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 9, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, -1, 0, -1, 0, {-2, 0, -2, 0, 0, -3, 0}},
    {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, -3, -2, 0}},
    {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, -2, 0, 0}},
    {-1, 1, 31, -20, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, 31, 30, -1, 0, {3, 0, 0, 0, 0, 0, 0}},
    {-1, 1, 31, 20, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
};

// A writable array rather than a literal, since the text functions return char* and C++ does not
// convert a literal to that.
char no_text[] = "";
char* perk_names[PERK_COUNT];
char* perk_descriptions[PERK_COUNT];
// Ranks of the player only. They stay at zero or above: perk_sub stops at 0 and perk_load refuses
// negative values.
int perk_lev[PERK_COUNT];

MessageList perk_message_file;
// True only between a successful load and perk_exit, so that the message list is released once.
bool perk_messages_loaded = false;

// Perks that raise skills.
constexpr int PERK_HEALING_SKILLS = 32;
constexpr int PERK_STEALTH_SKILLS = 33;
constexpr int PERK_SCIENCE_SKILLS = 31;
constexpr int PERK_SPEECH_SKILLS = 34;
constexpr int PERK_DARK_SNEAK = 38;
// Visible light at or below which the dark-sneak bonus holds.
constexpr int PERK_DARK_LIGHT = 45875;

bool perk_is_valid(int perk)
{
    // The cast turns a negative number into a very large one, so a single comparison rejects both
    // ends of the range.
    return static_cast<unsigned>(perk) < PERK_COUNT;
}

void perk_clear_texts()
{
    std::fill(perk_names, perk_names + PERK_COUNT, nullptr);
    std::fill(perk_descriptions, perk_descriptions + PERK_COUNT, nullptr);
}

// Texts exist from perk_init to perk_exit; an empty text stands in outside that time.
char* text_or_empty(char* text)
{
    return text != nullptr ? text : no_text;
}

char* perk_text(int num)
{
    // A message that is not found yields no_text, so after perk_init no entry of the text tables
    // is null.
    MessageListItem item;
    item.num = num;
    return message_search(&perk_message_file, &item) ? item.text : no_text;
}

// Indexes the tables unchecked, so callers pass a number from 0 to 63. Every condition must hold:
// perk 24, for example, needs level 18, skill 0 at 80 and primaries 1 and 5 at 8 each.
bool perk_can_add(int perk)
{
    const PerkDescription& row = perk_data[perk];
    // The comparison is >= because perk_load accepts ranks above the maximum; such a perk simply
    // cannot be raised further.
    if (row.maxRank == -1 || perk_lev[perk] >= row.maxRank) {
        return false;
    }
    if (stat_pc_get(PC_STAT_LEVEL) < row.minLevel) {
        return false;
    }
    if (row.skill != -1 && skill_level(obj_dude, row.skill) < row.skillMinimum) {
        return false;
    }
    for (int stat = 0; stat < PRIMARY_STAT_COUNT; stat++) {
        if (stat_level(obj_dude, stat) < row.primaries[stat]) {
            return false;
        }
    }
    return true;
}

// Nothing records what was applied, so each call with sign 1 needs one matching call with -1 for
// the same critter and perk.
void perk_apply_effect(Object* critter, int perk, int sign)
{
    if (!perk_is_valid(perk)) {
        return;
    }
    const PerkDescription& row = perk_data[perk];
    if (row.stat != -1) {
        stat_add_bonus(critter, row.stat, sign * row.statAmount);
    }
    // Only a bundle's primaries are amounts. For a selectable perk they are requirements, and
    // adding them would raise the critter's statistics by the minimums. Bundle 62 gives 30 on
    // statistic 31 and 3 on primary 0.
    if (row.maxRank == -1) {
        for (int stat = 0; stat < PRIMARY_STAT_COUNT; stat++) {
            if (row.primaries[stat] != 0) {
                stat_add_bonus(critter, stat, sign * row.primaries[stat]);
            }
        }
    }
}

} // namespace

int perk_init()
{
    // Comes before anything that can fail, so the ranks are zero even when -1 is returned.
    perk_reset();
    if (!message_init(&perk_message_file)) {
        return -1;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "perk.msg");
    if (!message_load(&perk_message_file, path)) {
        // The list was initialised but the loaded flag is still false, so perk_exit would not
        // release it later.
        message_exit(&perk_message_file);
        return -1;
    }
    perk_messages_loaded = true;
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        // Names are messages 101 to 164 and descriptions 201 to 264, in perk order.
        perk_names[perk] = perk_text(101 + perk);
        perk_descriptions[perk] = perk_text(201 + perk);
    }
    return 0;
}

void perk_reset()
{
    std::fill(perk_lev, perk_lev + PERK_COUNT, 0);
}

int perk_exit()
{
    // The table entries came from the message list, so they are dropped before the list is
    // released. The ranks are left as they are.
    perk_clear_texts();
    if (perk_messages_loaded) {
        message_exit(&perk_message_file);
        perk_messages_loaded = false;
    }
    return 0;
}

int perk_save(DB_FILE* stream)
{
    return db_fwriteIntCount(stream, perk_lev, PERK_COUNT) == -1 ? -1 : 0;
}

int perk_load(DB_FILE* stream)
{
    // Read into a local copy first, so a short read or a negative rank leaves the current ranks
    // untouched. Only ranks are restored here; no statistic bonus is applied.
    int ranks[PERK_COUNT];
    if (db_freadIntCount(stream, ranks, PERK_COUNT) == -1) {
        return -1;
    }
    if (std::any_of(ranks, ranks + PERK_COUNT, [](int rank) { return rank < 0; })) {
        return -1;
    }
    std::copy(ranks, ranks + PERK_COUNT, perk_lev);
    return 0;
}

int perk_add(int perk)
{
    if (!perk_is_valid(perk) || !perk_can_add(perk)) {
        return -1;
    }
    perk_lev[perk]++;
    // Only the statistic is raised; the primaries of a selectable perk were already used as
    // minimums in perk_can_add.
    if (perk_data[perk].stat != -1) {
        stat_add_bonus(obj_dude, perk_data[perk].stat, perk_data[perk].statAmount);
    }
    return 0;
}

int perk_sub(int perk)
{
    if (!perk_is_valid(perk) || perk_lev[perk] <= 0) {
        return -1;
    }
    perk_lev[perk]--;
    if (perk_data[perk].stat != -1) {
        // Takes back exactly what one perk_add gave, which keeps the bonus equal to rank times
        // statAmount for changes made through this pair.
        stat_add_bonus(obj_dude, perk_data[perk].stat, -perk_data[perk].statAmount);
    }
    return 0;
}

int perk_make_list(int* list)
{
    int count = 0;
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        if (perk_can_add(perk)) {
            list[count++] = perk;
        }
    }
    return count;
}

int perk_level(int perk)
{
    return perk_is_valid(perk) ? perk_lev[perk] : 0;
}

char* perk_name(int perk)
{
    // Null means a number out of range, negative ones included; a valid perk gets a non-null
    // pointer even before perk_init.
    return perk_is_valid(perk) ? text_or_empty(perk_names[perk]) : nullptr;
}

char* perk_description(int perk)
{
    return perk_is_valid(perk) ? text_or_empty(perk_descriptions[perk]) : nullptr;
}

void perk_add_effect(Object* critter, int perk)
{
    perk_apply_effect(critter, perk, 1);
}

void perk_remove_effect(Object* critter, int perk)
{
    perk_apply_effect(critter, perk, -1);
}

int perk_adjust_skill(int skill)
{
    // The bonuses do not grow with rank; the perks read here have a maximum rank of 1.
    switch (skill) {
    case 6:
    case 7:
        return perk_lev[PERK_HEALING_SKILLS] > 0 ? 20 : 0;
    case 8: {
        int bonus = perk_lev[PERK_STEALTH_SKILLS] > 0 ? 10 : 0;
        // The light is read at each call, so the bonus comes and goes as the player moves. With
        // both perks and light of exactly 45875, skill 8 gets 10 + 20 = 30.
        if (perk_lev[PERK_DARK_SNEAK] > 0 && obj_get_visible_light(obj_dude) <= PERK_DARK_LIGHT) {
            bonus += 20;
        }
        return bonus;
    }
    case 9:
    case 10:
    case 11:
        return perk_lev[PERK_STEALTH_SKILLS] > 0 ? 10 : 0;
    case 12:
    case 13:
        return perk_lev[PERK_SCIENCE_SKILLS] > 0 ? 20 : 0;
    case 14:
    case 15:
        return perk_lev[PERK_SPEECH_SKILLS] > 0 ? 20 : 0;
    default:
        return 0;
    }
}

} // namespace drovane
