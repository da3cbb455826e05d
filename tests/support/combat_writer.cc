// The combat messages.
#include "support/combat_writer.h"

#include <set>
#include <string>
#include <vector>

#include "game/rules/combat.h"
#include "support/message_writer.h"

namespace drovane::test {

namespace {

// The line texts of a subject: "were" for the player's "You", "was" for a critter.
void add_lines(std::vector<MessageEntry>& entries, int base, const std::string& be)
{
    const std::pair<int, std::string> lines[] = {
        {8, "%s " + be + " hit instead of you"},
        {9, "%s " + be + " hit instead of %s"},
        {11, "%s " + be + " critically hit in the %s for %d hit points"},
        {12, "%s " + be + " hit in the %s for %d hit points"},
        {13, "%s " + be + " hit for %d hit points"},
        {14, "%s critically missed"},
        // Also the line of a shot that struck something other than a critter.
        {15, "%s missed"},
        {20, "%s " + be + " critically hit for %d hit points"},
        {21, "%s " + be + " critically hit in the %s for 1 hit point"},
        {22, "%s " + be + " hit in the %s for 1 hit point"},
        {23, "%s " + be + " hit for 1 hit point"},
        {24, "%s " + be + " critically hit for 1 hit point"},
        {25, "%s " + be + " critically hit in the %s for no damage"},
        {26, "%s " + be + " hit in the %s for no damage"},
        {27, "%s " + be + " hit for no damage"},
        {28, "%s " + be + " critically hit for no damage"},
        {33, "%s critically missed and took 1 hit point"},
        {34, "%s critically missed and took %d hit points"},
    };
    for (const auto& [n, text] : lines)
        entries.push_back({std::to_string(base + n), "", text});
}

// The flags of a subject by bit number; `self` names the subject in the attacker's own mishaps.
void add_flags(std::vector<MessageEntry>& entries, int base, const std::string& self)
{
    const std::pair<int, std::string> flags[] = {
        {0, "knocked out"}, {1, "knocked down"}, {2, "crippled the left leg"}, {3, "crippled the right leg"},
        {4, "crippled the left arm"}, {5, "crippled the right arm"}, {6, "blinded"},
        {10, "set ablaze"}, {11, "armour pierced"}, {12, "the weapon exploded"}, {13, "the weapon was destroyed"},
        {14, "the weapon was dropped"}, {15, "lost the next turn"}, {16, "hit " + self}, {17, "lost the ammunition"},
        {18, "a dud"}, {19, "hurt " + self}, {20, "hit someone else"}, {22, "caught in the blast"},
    };
    for (const auto& [bit, text] : flags)
        entries.push_back({std::to_string(base + bit), "", text});
}

// What a critical effect did, as the tail of the hit's line: ", crippling the left arm and knocking them down".
// The player's rows speak to the player.
std::string critical_text(int flags, bool player)
{
    struct Part {
        int flag;
        const char* them;
        const char* you;
    };
    static const Part parts[] = {
        {DAM_BYPASS, "piercing the armour", "piercing your armour"},
        {DAM_CRIP_ARM_LEFT, "crippling the left arm", "crippling your left arm"},
        {DAM_CRIP_ARM_RIGHT, "crippling the right arm", "crippling your right arm"},
        {DAM_CRIP_LEG_LEFT, "crippling the left leg", "crippling your left leg"},
        {DAM_CRIP_LEG_RIGHT, "crippling the right leg", "crippling your right leg"},
        {DAM_BLIND, "blinding them", "blinding you"},
        {DAM_ON_FIRE, "setting them on fire", "setting you on fire"},
        {DAM_DROP, "making them drop their weapon", "making you drop your weapon"},
        {DAM_KNOCKED_DOWN, "knocking them down", "knocking you down"},
        {DAM_KNOCKED_OUT, "knocking them out", "knocking you out"},
        {DAM_LOSE_TURN, "costing them a turn", "costing you a turn"},
        {DAM_DEAD, "killing them", "killing you"},
    };
    std::vector<std::string> said;
    for (const Part& part : parts) {
        if ((flags & part.flag) != 0)
            said.push_back(player ? part.you : part.them);
    }
    if (said.empty())
        return ", a telling blow";
    std::string text = ",";
    for (size_t i = 0; i < said.size(); i++) {
        text += i == 0 ? " " : i + 1 == said.size() ? " and " : ", ";
        text += said[i];
    }
    return text;
}

// A text for every effect the critical tables name, worded from what the row does (a failed check's text from
// its row's flags with the failure's added). A number two rows share keeps the first row's wording.
void add_critical_texts(std::vector<MessageEntry>& entries)
{
    std::set<int> named;
    auto add = [&](int id, int flags, bool player) {
        if (id >= 0 && named.insert(id).second)
            entries.push_back({std::to_string(id), "", critical_text(flags, player)});
    };
    add(5000, 0, false);
    for (int location = 0; location < HIT_LOCATION_COUNT; location++) {
        for (int band = 0; band < CRITICAL_BANDS; band++) {
            const CriticalEffect& e = pc_crit_succ_eff[location][band];
            add(e.messageId, e.flags, true);
            add(e.massiveCriticalMessageId, e.flags | e.massiveCriticalFlags, true);
            for (int type = 0; type < 15; type++) {
                const CriticalEffect& c = crit_succ_eff[type][location][band];
                add(c.messageId, c.flags, false);
                add(c.massiveCriticalMessageId, c.flags | c.massiveCriticalFlags, false);
            }
        }
    }
}

} // namespace

std::string combat_message_text()
{
    std::vector<MessageEntry> entries = {
        {"100", "", "You need %d action points."},
        {"101", "", "Out of ammunition."},
        {"102", "", "The target is out of range."},
        {"103", "", "Enemies are still near: combat goes on."},
        {"104", "", "Something is in the way."},
        {"105", "", "Both your arms are crippled."},
        {"106", "", "That weapon needs two good arms."},
        {"107", "", "You are not strong enough for this weapon."},
        {"108", "", " and "},
    };
    add_flags(entries, 200, "yourself");
    entries.push_back({"257", "", "were killed"});
    add_flags(entries, 300, "himself");
    add_flags(entries, 400, "herself");
    // Bit 7 both ends a flag list (" and was killed") and follows the name alone ("%s %s").
    entries.push_back({"207", "", "were killed"});
    entries.push_back({"307", "", "was killed"});
    entries.push_back({"407", "", "was killed"});
    add_lines(entries, 500, "were");
    entries.push_back({"506", "", "You"});
    add_lines(entries, 600, "was");
    add_lines(entries, 700, "was");
    const char* const locations[] = {"head", "left arm", "right arm", "torso", "right leg", "left leg", "eyes",
        "groin", "body"};
    // The names for each art alias a sample critter list gives (the block 1000 + 10 x alias).
    for (int alias = 0; alias < 6; alias++) {
        for (int i = 0; i < 9; i++)
            entries.push_back({std::to_string(1000 + 10 * alias + i), "", locations[i]});
    }
    entries.push_back({"5000", "", ", a telling blow"});
    add_critical_texts(entries);
    return message_text(entries);
}

} // namespace drovane::test
