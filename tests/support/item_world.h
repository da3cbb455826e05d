// The rules' small world with a chosen set of item prototypes, "item.msg" and the game global variables,
// for the item rules' tests and benchmarks.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "support/rules_world.h"

namespace drovane::test {

// Item PIDs of the world (the special ones keep the numbers the rules give them).
enum : int {
    ITEM_PISTOL = 3,    // gun: single shot, calibre 1, magazine 20, ammunition ITEM_AMMO
    ITEM_AMMO = 4,      // calibre 1, packs of 24, weight 2 and cost 48 a pack
    ITEM_AMMO_AP = 5,   // the same in another type
    ITEM_SHELLS = 6,    // calibre 2, packs of 10
    ITEM_SPEAR = 7,     // thrown (range 20) or thrust (range 1), damage type 3
    ITEM_KNIFE = 8,     // swing and thrust, damage 1 to 6, 3 and 2 action points
    ITEM_ARMOUR = 9,    // armour class 5, resistance 10 + d, threshold d, perk 2, art 7 and 8
    ITEM_BOX = 10,      // container of size 10
    ITEM_STONE = 11,    // misc item of size 1, weight 3, cost 5
    ITEM_SMG = 12,      // big gun: single shot and burst, calibre 1, magazine 30
    ITEM_FLAMER = 13,   // two-handed flame, damage type 2
    ITEM_SALVE = 14,     // drug without an addiction variable
    ITEM_CELL = 15,     // power cell
    ITEM_RIFLE = 16,    // energy gun (damage type 1), calibre 1, magazine 30
    ITEM_HEAVY = 17,    // misc item of size 4, weight 50, cost 100
    ITEM_MONEY = 41,
    ITEM_COUNTER = 52,  // radiation counter (207 switched on), 10 charges
    ITEM_STEALTH = 54,  // stealth device (210 switched on), 3 charges
    ITEM_SENSOR = 59,   // motion sensor, 2 charges
    ITEM_TONIC = 106, // drug with addiction variable 189: ST and EN +2, then -1 after 60 and 120 minutes;
                        // chance 20, withdrawal perk 56 (IN -2) after 1440 minutes
    ITEM_FLARE = 205,   // lit flare: thrown, light 8 at 0x8000
    ITEM_COUNTER_ON = 207,
    ITEM_STEALTH_ON = 210,
};

class ItemWorld {
public:
    ItemWorld();
    ~ItemWorld();
    ItemWorld(const ItemWorld&) = delete;
    ItemWorld& operator=(const ItemWorld&) = delete;

    // Opens the rules' world with the items (the prototypes may be changed before); false on failure.
    bool open();
    void close();

    // A new item off the map and off every list; the caller gives it away or erases it.
    Object* make(int pid);
    // A new item added (without checks) to the owner; null on failure.
    Object* give(Object* owner, int pid, int quantity = 1);
    // Sets the player's perk ranks (all others 0).
    bool set_ranks(std::initializer_list<std::pair<int, int>> ranks);

    RulesWorld rules;
    std::vector<int> globals = std::vector<int>(200, 0);

private:
    bool opened_ = false;
};

} // namespace drovane::test
