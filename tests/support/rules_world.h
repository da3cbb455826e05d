// A small world for the game rules' tests and benchmarks: the rules' message files, the player built in and
// two critters from prototype files, all with chosen numbers, and the rules modules started.
#pragma once

#include <vector>

#include "game/world/object.h"
#include "support/db_fixture.h"
#include "support/rules_writer.h"

namespace drovane::test {

// A misc item of size 3.
constexpr int RULES_FLASK_PID = 0x0000001;
// A container (item type 1) and a door (scenery subtype 0).
constexpr int RULES_CHEST_PID = 0x0000002;
constexpr int RULES_DOOR_PID = 0x2000001;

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

    // More item prototypes, by the index of their PID, written by open() (the list is padded to the highest).
    std::vector<ProtoFile> items;
    DbFixture db;
    Object player{};
    Object guard{};
    Object trader{};

private:
    bool opened_ = false;
};

} // namespace drovane::test
