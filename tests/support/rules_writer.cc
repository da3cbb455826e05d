// Message files of the statistics, skills, perks and traits, and critter prototypes with chosen numbers.
#include "support/rules_writer.h"

#include "support/item_writer.h"

#include <algorithm>
#include <climits>

#include "game/world/proto.h"
#include "support/bytes.h"
#include "support/combat_writer.h"
#include "support/message_writer.h"

namespace drovane::test {

namespace {

// The position in the table is the statistic's number, the same one critter_block() uses to index
// the base values: 7 is hit points in both, 11 melee damage. Moving an entry would rename a
// statistic without moving its value. Numbers 35 to 37 have messages but no base word in the block
// and no entry in stat_base_limits().
const char* const stat_names[38] = {"Strength", "Perception", "Endurance", "Charisma", "Intelligence", "Agility",
    "Luck", "Hit Points", "Action Points", "Armor Class", "Unused", "Melee Damage", "Carry Weight", "Sequence",
    "Healing Rate", "Critical Chance", "Critical Table", "Threshold 0", "Threshold 1", "Threshold 2",
    "Threshold 3", "Threshold 4", "Threshold 5", "Threshold 6", "Resistance 0", "Resistance 1", "Resistance 2",
    "Resistance 3", "Resistance 4", "Resistance 5", "Resistance 6", "Radiation Resistance", "Poison Resistance", "Age", "Gender", "Current Hit Points",
    "Poison Level", "Radiation Level"};

// What each statistic is, for the character screen's card: one or two short sentences that wrap beside its
// picture.
const char* const stat_texts[38] = {
    "Raw physical power. It sets how much you carry and how hard your blows land.",
    "How keenly you see, hear and notice. It sets your sequence and your aim at range.",
    "Stamina and toughness. It sets your hit points and your resistance to poison and radiation.",
    "Presence and charm. People trade with you and heed you more readily.",
    "Wits and learning. It sets the skill points you earn at each level.",
    "Speed and nimbleness. It sets your action points and the weapon skills.",
    "Fortune, good or bad. It touches a little of everything, criticals most of all.",
    "How much damage you can take before you die.",
    "What you can do in a combat turn: each step and attack costs some.",
    "How hard you are to hit at all.",
    "Not used.",
    "Damage added to every unarmed and melee blow.",
    "The weight you can carry, in pounds.",
    "How soon you act when combat starts.",
    "Hit points you win back each rest.",
    "The chance that a hit of yours lands where it hurts most.",
    "How much worse your critical hits are.",
    "Damage of the first kind your armour stops on each hit.",
    "Damage of the second kind your armour stops on each hit.",
    "Damage of the third kind your armour stops on each hit.",
    "Damage of the fourth kind your armour stops on each hit.",
    "Damage of the fifth kind your armour stops on each hit.",
    "Damage of the sixth kind your armour stops on each hit.",
    "Damage of the seventh kind your armour stops on each hit.",
    "The share of damage your armour turns aside on each hit.",
    "The share of the second kind of damage your armour turns aside.",
    "The share of the third kind of damage your armour turns aside.",
    "The share of the fourth kind of damage your armour turns aside.",
    "The share of the fifth kind of damage your armour turns aside.",
    "The share of the sixth kind of damage your armour turns aside.",
    "The share of the seventh kind of damage your armour turns aside.",
    "The share of radiation you shrug off.",
    "The share of poison you shrug off.",
    "Your age in years.",
    "Whether you are a man or a woman.",
    "The hit points you have now.",
    "How much poison is in your blood.",
    "How much radiation you have taken in.",
};

// What each skill does, for the character screen's card.
const char* const skill_texts[18] = {
    "Shooting handguns: the pistols and revolvers of one hand.",
    "Shooting rifles and shotguns, the guns held in both hands.",
    "Firing the big guns: launchers, flamers and the like.",
    "Fighting with fists and feet, no weapon in hand.",
    "Fighting with knives, clubs, spears and other weapons of the hand.",
    "Throwing knives, spears and grenades at a target.",
    "Patching small wounds in the field. A few times a day.",
    "Healing serious wounds and crippled limbs.",
    "Moving unseen and unheard.",
    "Opening locks without their keys.",
    "Taking from others without being caught, or slipping things onto them.",
    "Finding and disarming traps, and setting explosives.",
    "Working with computers and machines of learning.",
    "Mending broken machines and gear.",
    "Talking people round to your side.",
    "Trading: the better your barter, the better your prices.",
    "Winning at cards, dice and other games of chance.",
    "Living off the land and finding your way across it.",
};

// What each skill's value grows with beyond its base, for the card's heading after "Base n%": the statistics
// by the abbreviations the inventory shows them under, short enough to fit beside the skill's name.
const char* const skill_attribute_texts[18] = {"+ AG", "+ AG", "+ AG", "+ (AG+ST)/2", "+ (AG+ST)/2", "+ AG",
    "+ (PE+IN)/2", "+ (PE+IN)/2", "+ AG", "+ (PE+AG)/2", "+ AG", "+ (PE+AG)/2", "+ 2 x IN", "+ IN", "+ 2 x CH",
    "+ 2 x CH", "+ 3 x LK", "+ (EN+IN)/2"};

// Five letters at most: the character screen gives a statistic's word 40 pixels, and the selection's words
// end before its story column.
const char* const level_words[10] = {"Worst", "Poor", "Low", "Fair", "Okay", "Good", "High", "Great", "Super",
    "Peak"};

// Short enough that a skill card's title leaves room for its heading.
const char* const skill_names[18] = {"Pistols", "Long Guns", "Heavy Guns", "Unarmed", "Blades", "Throwing",
    "First Aid", "Doctor", "Sneak", "Lockpick", "Steal", "Traps", "Science", "Repair", "Speech", "Barter",
    "Gambling", "Outdoors"};

// Stores the number as decimal text and leaves the entry's middle field empty. Nothing here
// notices a number used twice, so the callers must keep the number ranges within one file apart.
void add(std::vector<MessageEntry>& entries, int num, const std::string& text)
{
    entries.push_back({std::to_string(num), "", text});
}

} // namespace

// A number outside the table is pulled to its nearest end instead of reading past it: -1 gives
// "Strength" and 40 gives "Radiation Level". The result points to static text, which the caller
// must not free.
const char* stat_name_text(int stat)
{
    return stat_names[std::clamp(stat, 0, 37)];
}

// Clamped the same way, so 18 gives the last skill, "Outdoors".
const char* skill_name_text(int skill)
{
    return skill_names[std::clamp(skill, 0, 17)];
}

// Values count from 1 and the table from 0, hence the subtraction after the clamp. A value of 5
// reads entry 4, "Okay"; 0 gives "Worst" and 12 gives "Peak".
const char* stat_level_word(int value)
{
    return level_words[std::clamp(value, 1, 10) - 1];
}

// With 38 statistics the names end at 137 and the descriptions at 237, so neither range reaches
// the next hundred. The loop bounds are written out by hand and must change together with the
// tables' sizes.
std::string stat_message_text()
{
    std::vector<MessageEntry> entries;
    for (int i = 0; i < 38; i++) {
        add(entries, 100 + i, stat_names[i]);
    }
    for (int i = 0; i < 38; i++) {
        add(entries, 200 + i, stat_texts[i]);
    }
    // Starting at 301 puts the word for value v at number 300 + v: value 10 is message 310, the
    // same word stat_level_word(10) returns.
    for (int i = 0; i < 10; i++) {
        add(entries, 301 + i, level_words[i]);
    }
    const char* const pc_names[5] = {"Skill Points", "Level", "Experience", "Standing", "Merit"};
    const char* const pc_texts[5] = {"Points to spend on your skills; each level brings more.",
        "How far you have come. Each level brings skill points, and some bring a perk.",
        "What you have learned by doing. Enough of it brings the next level.",
        "How the world sees you, good or bad.", "What your deeds have earned you."};
    // One index serves both arrays, so names and texts must stay in step: "Level" is 401 and its
    // text 501.
    for (int j = 0; j < 5; j++) {
        add(entries, 400 + j, pc_names[j]);
        add(entries, 500 + j, pc_texts[j]);
    }
    add(entries, 600, "You gained a level!");
    return message_text(entries);
}

// Three parallel tables are written in one pass. Skill 3, for example, becomes 103 "Unarmed", 203
// its description and 303 "+ (AG+ST)/2", so an entry moved in one table must move in the others.
// The messages after the loop have fixed numbers from 500 up, clear of the loop's highest, 317.
std::string skill_message_text()
{
    std::vector<MessageEntry> entries;
    for (int i = 0; i < 18; i++) {
        add(entries, 100 + i, skill_names[i]);
        add(entries, 200 + i, skill_texts[i]);
        add(entries, 300 + i, skill_attribute_texts[i]);
    }
    add(entries, 500, "You heal %d hit points.");
    add(entries, 501, "You look healthy already.");
    add(entries, 502, "%s looks healthy already.");
    add(entries, 503, "The treatment fails by %d.");
    add(entries, 505, "You earn %d experience points for the skill.");
    add(entries, 510, "That skill cannot be used.");
    add(entries, 512, "Too late for the dead.");
    add(entries, 513, "Nothing helps the dead.");
    add(entries, 514, "The dead need no healing.");
    add(entries, 520, "You mend your %s.");
    add(entries, 521, "You mend the %s.");
    add(entries, 525, "You fail to mend your %s.");
    add(entries, 526, "You fail to mend the %s.");
    // The order is part of the numbering: left arm 531 comes before right arm 532, but right leg
    // 533 before left leg 534.
    const char* const limbs[5] = {"eyes", "left arm", "right arm", "right leg", "left leg"};
    for (int i = 0; i < 5; i++) {
        add(entries, 530 + i, limbs[i]);
    }
    add(entries, 551, "Use traps on a trap.");
    add(entries, 552, "Use science on a machine.");
    add(entries, 553, "Use repair on a machine.");
    add(entries, 570, "You are caught taking the %s.");
    add(entries, 571, "You take the %s.");
    add(entries, 572, "You are caught planting the %s.");
    add(entries, 573, "You plant the %s.");
    add(entries, 590, "You are too tired to heal again.");
    add(entries, 591, "Your hands need rest.");
    add(entries, 592, "You have healed enough today.");
    return message_text(entries);
}

// Each perk's name and what it does, as the rules give it; the last eleven are bundles that armour, weapons and
// withdrawal put on a critter, never offered.
const char* const perk_texts[64][2] = {
    {"Sizing Up", "Looking at a critter tells you how hurt it is."},
    {"Close Quarters", "Unarmed and melee attacks cost one action point less."},
    {"Heavy Blows", "Each rank adds 2 to your melee damage."},
    {"Light Step", "Each rank lets you walk two hexes a combat turn without paying for them."},
    {"Steady Hands", "Each rank makes your gunfire a little surer."},
    {"Quick Trigger", "Gun attacks cost one action point less."},
    {"First to Move", "Each rank adds 2 to your sequence."},
    {"Quick Mending", "Each rank adds 1 to your healing rate."},
    {"Telling Strikes", "Each rank adds 5 to your critical chance."},
    {"Night Eyes", "Each rank makes the dark look lighter to you."},
    {"Easy Manner", "People take to you more readily."},
    {"Rad Tolerance", "Each rank adds 15 to your radiation resistance."},
    {"Tough Hide", "Each rank adds 10 to your damage resistance."},
    {"Pack Mule", "Each rank lets you carry 50 pounds more."},
    {"Far Sight", "Each rank makes distance spoil your aim less."},
    {"Quiet Runner", "You can run while you sneak."},
    {"Trail Sense", "Years on the road have taught you its ways."},
    {"Hard Bargain", "Traders give you more for what you sell."},
    {"Quick Study", "You gain two more skill points at each level."},
    {"Field Medic", "First aid and doctoring heal more."},
    {"Lucky Find", "Fortune smiles on you now and then."},
    {"Deadly Aim", "Your critical hits do worse to their victims."},
    {"Danger Sense", "You notice trouble before it notices you."},
    {"Crushing Blow", "Every unarmed or melee hit you land is critical."},
    {"Lucky Shot", "A lucky gunshot of yours may turn critical."},
    {"Back Strike", "A hit on a foe who does not face you may turn critical."},
    {"Extra Stride", "Each rank gives you one more action point."},
    {"Second Wind", "You find strength when it seems spent."},
    {"Stout Build", "Each rank gives you four more hit points at every level."},
    {"Quick Feet", "Each rank adds 5 to your armor class."},
    {"Iron Stomach", "Adds 25 to your poison resistance."},
    {"Tinkerer", "Science and repair are 20 higher."},
    {"Healer's Schooling", "First aid and doctor are 20 higher."},
    {"Light Fingers", "Sneak, lockpick, steal and traps are 10 higher."},
    {"Smooth Talker", "Speech and barter are 20 higher."},
    {"Strong Arm", "Each rank lets you throw farther."},
    {"Friend or Foe", "In combat your allies are marked in their own colour."},
    {"Deft Hands", "Stealing cares nothing for an item's size or where its owner looks."},
    {"Shadow Walker", "Sneaking is 20 higher in the dark."},
    {"Good Name", "Your good deeds count for more with people."},
    {"Cool Head", "You keep your nerve when luck is needed."},
    {"Steady Nerves", "Fear has a weaker hold on you."},
    {"Clean Blood", "Addictions leave you twice as fast."},
    {"Pathfinder", "Each rank makes travel across the land quicker."},
    {"Camp Craft", "You know how to live off the land."},
    {"Scout", "You see more of the world map around you."},
    {"Fortune's Friend", "Chance leans your way."},
    {"Sharp Ears", "Little escapes your notice."},
    {"Quick Pockets", "Each rank makes opening your inventory in combat cost one action point less."},
    {"Ready Wit", "Each rank counts as more wits when you talk."},
    {"Eager Mind", "Each rank gives you 5 percent more experience."},
    {"Late Talent", "Tag one more skill."},
    {"New Leaf", "Exchange one of your traits for another."},
    {"Plain Armour", "Armour that changes nothing."},
    {"Shakes", "Withdrawal: weaker, frailer and clumsier."},
    {"Haze", "Withdrawal: slower wits and hands."},
    {"Dull Wits", "Withdrawal: slower wits."},
    {"Rad Fever", "Radiation resistance is 20 lower."},
    {"Weakness", "A passing weakness."},
    {"Long Reach", "A weapon that finds its mark more often."},
    {"Weapon Knack", "A weapon that suits its holder."},
    {"Weapon Balance", "A weapon that sits well in the hand."},
    {"Plate Armour", "Heavy plates: 3 more strength and 30 more radiation resistance."},
    {"Lined Armour", "A lined coat: 20 more radiation resistance."},
};

// Perks are numbered from 101, where statistics, skills and traits start at 100. Perk 0 is message
// 101 with its description at 201, and perk 63 is 164 with 264. Using the other files' base here
// would shift every perk by one.
std::string perk_message_text()
{
    std::vector<MessageEntry> entries;
    for (int i = 0; i < 64; i++) {
        add(entries, 101 + i, perk_texts[i][0]);
        add(entries, 201 + i, perk_texts[i][1]);
    }
    return message_text(entries);
}

// Each trait's name and what it does, as the rules give it; the names fit a column of the editor's trait list.
const char* const trait_texts[16][2] = {
    {"Quick Blood", "You heal 2 faster, but shrug off no radiation or poison."},
    {"Brawny", "2 more strength, but 2 fewer action points."},
    {"Slight Build", "1 more agility, but you carry much less."},
    {"Duelist", "Surer with one-handed weapons, far worse with two-handed ones."},
    {"Precise", "10 more critical chance, but your hits do less damage."},
    {"Reckless", "You act 5 sooner in combat, but your agility gives no armor class."},
    {"Hard Hitter", "4 more melee damage, but your critical hits are weaker."},
    {"Snap Shooter", "Attacks cost 1 action point less, but you cannot aim them."},
    {"Grisly Deaths", "Those you kill die in the grisliest way."},
    {"Ill-Starred", "Failures in your fights turn to disasters more often."},
    {"Gentle Soul", "First aid, doctor, speech and barter are 15 higher, weapons 10 lower."},
    {"Weak Will", "Drugs hook you twice as easily, but withdrawal passes sooner."},
    {"Thick Blood", "Drugs hook you half as often, but wear off twice as fast."},
    {"Night Owl", "Sharper from 6 in the evening to midnight, duller the rest of the day."},
    {"Practiced", "Every skill is 10 higher, but perks come more slowly."},
    {"Born Talent", "Each primary statistic is 1 higher, but skills are 10 lower and earn fewer points."},
};

// Sixteen traits fill 100 to 115 and 200 to 215. Name and description share a row of the table, so
// they cannot drift apart when rows are moved, but a row's position is still the trait's number.
std::string trait_message_text()
{
    std::vector<MessageEntry> entries;
    for (int i = 0; i < 16; i++) {
        add(entries, 100 + i, trait_texts[i][0]);
        add(entries, 200 + i, trait_texts[i][1]);
    }
    return message_text(entries);
}

// Column 0 of a row is the name, column 1 the description. The clamp makes a negative number read
// perk 0 and one above 63 read the last row.
const char* perk_name_text(int perk)
{
    return perk_texts[std::clamp(perk, 0, 63)][0];
}

// Works like perk_name_text() with 15 as the last row, so 16 gives "Born Talent".
const char* trait_name_text(int trait)
{
    return trait_texts[std::clamp(trait, 0, 15)][0];
}

// The texts are built anew on each call and returned by value. RulesWorld::open() writes each pair
// under the game's text directory before it starts the rules modules.
std::vector<std::pair<std::string, std::string>> rules_message_files()
{
    return {{"stat.msg", stat_message_text()}, {"skill.msg", skill_message_text()},
        {"perk.msg", perk_message_text()}, {"trait.msg", trait_message_text()}, {"item.msg", item_message_text()},
        {"combat.msg", combat_message_text()}};
}

// The layout is one leading word, 35 base values from word 1, 35 bonuses from word 36, 18 skills
// from word 71, the body type at 89 and the kill type at 91. Words not assigned here, the bonuses
// among them, stay zero. The pid is not part of the block; critter_proto() stores it separately.
std::vector<int> critter_block(const CritterNumbers& numbers)
{
    std::vector<int> block(92, 0);
    // Skips the leading word, so that base[n] is statistic n. The pointer is into the vector's
    // storage and holds because the vector is not resized afterwards.
    int* base = &block[1];
    const auto& p = numbers.primaries;
    std::copy(p.begin(), p.end(), base);
    // Primaries go by position: 0 strength, 1 perception, 2 endurance, 5 agility, 6 luck. The
    // guard, with strength 8 and endurance 7, gets 15 + 8 + 14 = 37 hit points.
    base[7] = 15 + p[0] + 2 * p[2];
    // Integer division drops the half: agility 4 and 5 both give 7 action points.
    base[8] = 5 + p[5] / 2;
    base[9] = p[5];
    // The floor of 1 matters for weak critters: the trader's strength of 4 would give -1, the
    // guard's 8 gives 3.
    base[11] = std::max(p[0] - 5, 1);
    base[12] = 25 + 25 * p[0];
    base[13] = 2 * p[1];
    // Endurance 1 or 2 divides to 0, which the floor raises to 1; endurance 7 gives 2.
    base[14] = std::max(p[2] / 3, 1);
    base[15] = p[6];
    base[31] = 2 * p[2];
    base[32] = 5 * p[2];
    base[33] = numbers.age;
    base[34] = numbers.gender;
    // Skills start at word 71, after the leading word and both groups of 35. Skill n is therefore
    // word 71 + n, and the last, 17, is word 88.
    std::copy(numbers.skills.begin(), numbers.skills.end(), &block[1 + 35 + 35]);
    block[1 + 35 + 35 + 18] = numbers.body_type;
    block[91] = numbers.kill_type;
    return block;
}

// The array is indexed by statistic number and covers the 35 base values, not the bonuses. The
// branches are tested in order, so "below 15" means 7 to 14. Both ends of a range are allowed
// values.
std::array<StatLimits, 35> stat_base_limits()
{
    std::array<StatLimits, 35> limits{};
    for (int stat = 0; stat < 35; stat++) {
        StatLimits& l = limits[static_cast<size_t>(stat)];
        if (stat < 7) {
            l = {1, 10};
        } else if (stat < 15) {
            // Hit points to healing rate have no upper bound of their own; carry weight, for one,
            // is already 275 at strength 10.
            l = {0, INT_MAX};
        } else if (stat == 16) {
            // The one range that reaches below zero.
            l = {-60, 100};
        } else if ((stat >= 24 && stat <= 28) || stat == 30) {
            // Statistic 29 is left out on purpose by the test: it falls to the last branch and may
            // reach 100, while its neighbours 28 and 30 stop at 90.
            l = {0, 90};
        } else if (stat == 33) {
            l = {16, 35};
        } else if (stat == 34) {
            l = {0, 1};
        } else {
            // Takes what is left: 15, 17 to 23, 29, 31 and 32.
            l = {0, 100};
        }
    }
    return limits;
}

// Critters made here differ in their pid and block alone; the message number and the picture are
// the same for all of them.
ProtoFile critter_proto(const CritterNumbers& numbers)
{
    ProtoFile proto;
    proto.pid = numbers.pid;
    proto.message_id = 100;
    proto.fid = 0x1000000;
    proto.critter_block = critter_block(numbers);
    return proto;
}

// With a 92-word block the size is 368 + 32 + 16 + 8 + 4 = 428 bytes. The block is written at
// whatever length it has, so a shorter or longer one moves the fields behind it.
std::vector<uint8_t> character_file_bytes(const std::vector<int>& block, const std::string& name,
    const std::array<int, 4>& tags, const std::array<int, 2>& traits, int points)
{
    std::vector<uint8_t> bytes;
    for (int word : block) {
        put_be32(bytes, static_cast<uint32_t>(word));
    }
    // The name field has a fixed width. "Sample" becomes 6 letters and 26 zero bytes; a name of 32
    // or more is cut to 32 and has no zero behind it.
    for (size_t i = 0; i < 32; i++) {
        bytes.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
    // The cast keeps the bit pattern, so an empty tag of -1 is stored as four 0xFF bytes.
    for (int tag : tags) {
        put_be32(bytes, static_cast<uint32_t>(tag));
    }
    for (int trait : traits) {
        put_be32(bytes, static_cast<uint32_t>(trait));
    }
    put_be32(bytes, static_cast<uint32_t>(points));
    return bytes;
}

// Through critter_block() these primaries give 31 hit points, 7 action points, sequence 14 and a
// carry weight of 175. Age, gender, body type and kill type keep their defaults. Changing a number
// here also changes sample_player_character() and the player in RulesWorld.
CritterNumbers rules_player_numbers()
{
    CritterNumbers numbers;
    numbers.pid = PROTO_PLAYER_PID;
    numbers.primaries = {6, 7, 5, 5, 8, 5, 6};
    numbers.skills[0] = 3;
    return numbers;
}

// The derived values are 37 hit points, 7 action points, armor class 4 and sequence 8. The skill
// points are 40 on pistols, 20 on long guns, 30 on unarmed and 25 on blades. The pid must match
// the one RulesWorld::open() places the guard with, whose list has "guard.pro" first.
CritterNumbers rules_guard_numbers()
{
    CritterNumbers numbers;
    numbers.pid = 0x1000001;
    numbers.primaries = {8, 4, 7, 3, 4, 4, 5};
    numbers.skills = {40, 20, 0, 30, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return numbers;
}

// Gender and kill type are separate fields and both are set; critter_block() does not derive one
// from the other. The primaries give 33 hit points and 8 action points.
CritterNumbers rules_raider_numbers()
{
    CritterNumbers numbers;
    numbers.pid = 0x1000004;
    numbers.primaries = {6, 5, 6, 3, 4, 6, 5};
    numbers.skills = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    numbers.gender = 1;
    numbers.kill_type = 1;
    return numbers;
}

// Besides 15 points on steal and 30 on barter there are 10 on speech. Low strength and endurance
// make this the critter that meets the melee floor of 1, with 15 + 4 + 8 = 27 hit points. The kill
// type stays 0 although the gender is 1.
CritterNumbers rules_trader_numbers()
{
    CritterNumbers numbers;
    numbers.pid = 0x1000002;
    numbers.primaries = {4, 7, 4, 8, 7, 6, 8};
    numbers.skills = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 10, 30, 0, 0};
    numbers.gender = 1;
    numbers.age = 34;
    return numbers;
}

// The bonus goes to word 47, which is statistic 11 in the second group of 35, and leaves the base
// value alone. Strength 6 gives a base melee damage of 1, so base and bonus together make 5.
std::vector<uint8_t> sample_player_character()
{
    std::vector<int> block = critter_block(rules_player_numbers());
    // Two ranks of perk 2: +2 melee damage each, kept as a bonus.
    block[1 + 35 + 11] = 4;
    // The tags are pistols, sneak and steal, with -1 in the unused fourth place; the traits are
    // rows 2 and 13 of the trait table, and 5 character points remain unspent.
    return character_file_bytes(block, "Sample", {0, 8, 10, -1}, {2, 13}, 5);
}

} // namespace drovane::test
