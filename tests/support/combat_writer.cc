// The combat messages.
#include "support/combat_writer.h"

#include <vector>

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

} // namespace

std::string combat_message_text()
{
    std::vector<MessageEntry> entries = {
        {"100", "", "You need %d action points"},
        {"101", "", "Out of ammunition"},
        {"102", "", "The target is out of range"},
        {"103", "", "Enemies are still near: combat goes on"},
        {"104", "", "Something is in the way"},
        {"105", "", "Both your arms are crippled"},
        {"106", "", "That weapon needs two good arms"},
        {"107", "", "You are not strong enough for this weapon"},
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
    for (int type = 0; type < 15; type++) {
        for (int n = 1; n < 40; n++)
            entries.push_back({std::to_string(5000 + 100 * type + n), "", ", critical effect " + std::to_string(n)});
    }
    for (int n = 6500; n <= 6526; n++)
        entries.push_back({std::to_string(n), "", ", a critical blow " + std::to_string(n - 6500)});
    return message_text(entries);
}

} // namespace drovane::test
