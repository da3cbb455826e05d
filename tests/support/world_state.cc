/*
 * Turns the running game into one text, so that a test can compare two moments as strings. The
 * digest reads the engine's globals directly and walks the map's objects, writing a line for each
 * with its inventory beneath, then the player, the global variables, the party and the queue. The
 * output follows the order of the object walk, so the same objects met in another order give a
 * different digest.
 */
#include "support/world_state.h"

#include <sstream>
#include <string>

#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/party.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/world/tile.h"

namespace drovane::test {

// Lists one level only: what an item itself contains is not followed.
static void put_inventory(std::ostringstream& out, const Object* owner)
{
    for (int i = 0; i < owner->inventory.length; i++) {
        const Object* item = owner->inventory.items[i].item;
        out << "  holds " << item->id << ' ' << item->pid << " x" << owner->inventory.items[i].quantity << " flags "
            << item->flags << '\n';
    }
}

std::string world_state_digest()
{
    std::ostringstream out;
    // A map entered from its saved copy is named by the copy: the name's stem is the map.
    std::string name = map_data.name;
    // "TEST.MAP" and "TEST.SAV" both give "TEST"; a name without a dot stays whole, as rfind then
    // returns npos.
    name = name.substr(0, name.rfind('.'));
    out << "map " << name << " index " << map_data.index << " elevation " << map_elevation << " centre " << tile_center_tile << " time "
        << game_time() << " combat " << combat_state << '\n';
    // The walk's position is kept outside this loop, since obj_find_next takes no argument, so the
    // body must not start another walk.
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        // Temporary objects (the pointer's) are made afresh and never saved; the player's script is made
        // afresh for a loaded player.
        if ((object->flags & OBJECT_TEMPORARY) != 0 && object != obj_dude) {
            continue;
        }
        out << object->id << ' ' << object->pid << '@' << object->tile << '/' << object->elevation << '/'
            << object->rotation << " fid " << object->fid << " frame " << object->frame << " flags "
            << object->flags << " sid " << (object == obj_dude ? 0 : object->sid);
        // The pid's top byte is the object's type; the critter data is read only for critters.
        if ((object->pid >> 24) == OBJ_TYPE_CRITTER) {
            out << " hp " << object->data.critter.hp << " results " << object->data.critter.combat.results
                << " team " << object->data.critter.combat.team;
        }
        out << '\n';
        put_inventory(out, object);
    }
    if (obj_dude != nullptr) {
        out << "player " << critter_name(obj_dude) << " cid " << obj_dude->cid;
        for (int stat = 0; stat < STAT_COUNT; stat++) {
            out << ' ' << stat_level(obj_dude, stat);
        }
        out << '\n';
    }
    out << "globals";
    for (int i = 0; i < num_game_global_vars; i++) {
        out << ' ' << game_global_vars[i];
    }
    out << "\nparty " << getPartyMemberCount() << " next event " << queue_next_time() << '\n';
    return out.str();
}

} // namespace drovane::test
