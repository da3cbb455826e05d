// A small world for the game rules' tests and benchmarks.
#include "support/rules_world.h"

#include <cstring>

#include "game/base/config.h"
#include "game/rules/item.h"
#include "game/rules/party.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/shell/gconfig.h"
#include "game/world/object_local.h"
#include "game/world/proto.h"
#include "support/message_writer.h"

namespace drovane::test {

namespace {

// Clears the whole object first, so fields not set here are zero. The identifier is the pid
// without its top byte: 0x1000002 gives 2.
void place(Object& object, int pid, int tile)
{
    std::memset(&object, 0, sizeof(object));
    object.pid = pid;
    object.fid = 0x1000000;
    object.tile = tile;
    object.sid = -1;
    object.id = pid & 0xFFFFFF;
}

} // namespace

RulesWorld::~RulesWorld()
{
    close();
}

bool RulesWorld::open()
{
    if (!config_init(&game_config) || !config_set_string(&game_config, "system", "language", "english")) {
        return false;
    }
    // Set before the files are written, so that after a later failure close() still does its work
    // instead of returning early.
    opened_ = true;
    for (const auto& [name, text] : rules_message_files()) {
        if (!db.patch("text/english/game/" + name, text)) {
            return false;
        }
    }
    std::vector<std::string> lists[6] = {{"flask.pro", "chest.pro"}, {"guard.pro", "trader.pro"}, {"door.pro"}, {}, {}, {}};
    // An item's index counts from 1, its list slot from 0. With index 5 the list grows from 2
    // names to 5: slots 2 and 3 become "none.pro" and slot 4 "item5.pro". Index 1 or 2 takes the
    // place of the flask or the chest in the list.
    for (const ProtoFile& item : items) {
        int index = item.pid & 0xFFFFFF;
        if (static_cast<int>(lists[0].size()) < index) {
            lists[0].resize(index, "none.pro");
        }
        lists[0][index - 1] = "item" + std::to_string(index) + ".pro";
        if (!write_proto(db, lists[0][index - 1], item)) {
            return false;
        }
    }
    ProtoFile flask = item_proto(RULES_FLASK_PID, 5);
    flask.size = 3;
    ProtoFile door;
    door.pid = RULES_DOOR_PID;
    door.fid = 0x2000000;
    door.scenery_type = 0;
    door.scenery_data = {0, 0};
    if (!write_proto(db, "chest.pro", item_proto(RULES_CHEST_PID, 1)) || !write_proto(db, "door.pro", door)) {
        return false;
    }
    // The lists are written after the loop above, which may have lengthened or changed the item
    // list.
    if (!write_proto_lists(db, lists) || !write_proto(db, "flask.pro", flask) || !write_proto(db, "guard.pro", critter_proto(rules_guard_numbers()))
        || !write_proto(db, "trader.pro", critter_proto(rules_trader_numbers()))) {
        return false;
    }
    if (db.open() == DB_INVALID) {
        return false;
    }
    // trait_init() reports success with 1, the others with 0, so the comparisons must not be made
    // alike.
    if (stat_init() != 0 || skill_init() != 0 || perk_init() != 0 || trait_init() != 1 || item_init() != 0) {
        return false;
    }
    set_game_time(1);

    place(player, PROTO_PLAYER_PID, 20100);
    obj_dude = &player;
    // The copy's length comes from the destination, so pc_proto.data must not be larger than the
    // block's 92 words.
    std::vector<int> block = critter_block(rules_player_numbers());
    std::memcpy(&pc_proto.data, block.data(), sizeof(pc_proto.data));
    place(guard, 0x1000001, 20102);
    place(trader, 0x1000002, 20104);
    for (Object* critter : {&player, &guard, &trader}) {
        // Objects as the world's own are, so that what keeps them past a call (the queue) names them by handle.
        obj_mark_live(critter);
        // Derived values are worked out first because the next line reads maximum hit points to
        // start the critter at full health.
        stat_recalc_derived(critter);
        critter->data.critter.hp = stat_level(critter, STAT_MAXIMUM_HIT_POINTS);
    }
    // The player is the party's first entry, as when objects start; the party names it by handle, so it
    // joins once it is live.
    partyMemberAdd(obj_dude);
    return true;
}

// The flag is cleared before the work, so a second call, or the destructor after an explicit
// close(), returns at once. The rules modules stop in the reverse of their starting order, and the
// clock goes back to 1, the value open() gives it.
void RulesWorld::close()
{
    if (!opened_) {
        return;
    }
    opened_ = false;
    item_exit();
    trait_exit();
    perk_exit();
    skill_exit();
    stat_exit();
    proto_remove_all();
    for (Object* critter : {&player, &guard, &trader}) {
        obj_mark_dead(critter);
    }
    obj_dude = nullptr;
    set_game_time(1);
    db_exit();
    config_exit(&game_config);
}

} // namespace drovane::test

