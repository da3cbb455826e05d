// A small world for the game rules' tests and benchmarks: the rules' message files, the player built in and
// two critters from prototype files, all with chosen numbers, and the rules modules started.
#pragma once

#include "game/world/object.h"
#include "support/db_fixture.h"
#include "support/rules_writer.h"

namespace drovane::test {

// The player: primaries ST 6, PE 7, EN 5, CH 5, IN 8, AG 5, LK 6; 3 points on skill 0.
CritterNumbers rules_player_numbers();
// A guard (0x1000001): strong and slow, points on the weapon skills; a trader (0x1000002): sharp and lucky,
// points on barter and steal.
CritterNumbers rules_guard_numbers();
CritterNumbers rules_trader_numbers();

// A misc item of size 3.
constexpr int RULES_FLASK_PID = 0x0000001;

class RulesWorld {
public:
    RulesWorld() = default;
    ~RulesWorld();
    RulesWorld(const RulesWorld&) = delete;
    RulesWorld& operator=(const RulesWorld&) = delete;

    // Writes the files, opens the database, starts the four rules modules, makes obj_dude the player with
    // the player's numbers and places the two critters; false on the first failure.
    bool open();
    // Stops the modules and the database; safe to call twice.
    void close();

    DbFixture db;
    Object player{};
    Object guard{};
    Object trader{};

private:
    bool opened_ = false;
};

} // namespace drovane::test
