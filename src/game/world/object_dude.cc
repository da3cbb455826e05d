// The player's record in a saved game: its object tree and the view's centre tile.
// Up the layers: the player's record comes with its script, its combat data and the inventory screen's owner.
#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/screens/inventry.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_local.h"
#include "game/scripts/scripts.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"

namespace drovane {

int obj_save_dude(DB_FILE* stream)
{
    if (stream == nullptr || obj_dude == nullptr) {
        return -1;
    }
    int sid = obj_dude->sid;
    obj_dude->flags &= ~OBJECT_TEMPORARY;
    obj_dude->sid = -1;
    int rc = obj_save_obj(stream, obj_dude);
    obj_dude->sid = sid;
    obj_dude->flags |= OBJECT_TEMPORARY;
    // The caller closes the file on any failure; closing here too would close it twice.
    if (db_fwriteInt(stream, tile_center_tile) == -1) {
        return -1;
    }
    return rc;
}

int obj_load_dude(DB_FILE* stream)
{
    if (stream == nullptr || obj_dude == nullptr) {
        return -1;
    }
    int id = obj_dude->id;
    int tile = obj_dude->tile;
    int elevation = obj_dude->elevation;
    scr_clear_dude_script();

    Object* scratch = nullptr;
    int rc = obj_load_obj(stream, &scratch, -1, nullptr);
    if (rc == 0) {
        // The light on the grid was spread with the old values: take it off before they change, and the
        // lights the player's shadow falls in with it, should the record cast another one.
        ShadeChange shade;
        obj_shade_take_off_around(&shade, obj_dude, scratch->flags | OBJECT_TEMPORARY | OBJECT_NO_REMOVE);
        obj_adjust_light(obj_dude, true, nullptr);
        // The record brings the whole inventory; items the player still held would be lost otherwise.
        obj_inven_free(&obj_dude->inventory);
        Script* script;
        if (scratch->sid != -1 && scr_ptr(scratch->sid, &script) == 0 && script != nullptr && scr_owner(script) == scratch) {
            script->owner = obj_handle(obj_dude);
        }
        *obj_dude = *scratch;
        // A record cannot make the player removable: emptying the world would free the object that
        // obj_dude still points at.
        obj_dude->flags |= OBJECT_TEMPORARY | OBJECT_NO_REMOVE;
        obj_dude->id = id;
        scr_set_dude_script_from_map();

        int read_tile = obj_dude->tile;
        int read_elevation = obj_dude->elevation;
        int read_rotation = obj_dude->rotation;
        obj_dude->tile = tile;
        obj_dude->elevation = elevation;
        obj_adjust_light(obj_dude, false, nullptr);
        obj_shade_put_back(&shade, nullptr);

        obj_move_to_tile(obj_dude, read_tile, read_elevation, nullptr);
        if (read_rotation <= 5) {
            obj_set_rotation(obj_dude, read_rotation, nullptr);
        }

        for (int i = 0; i < obj_dude->inventory.length; i++) {
            if (obj_dude->inventory.items[i].item != nullptr) {
                obj_dude->inventory.items[i].item->owner = obj_dude;
            }
        }

        CombatData& combat = obj_dude->data.critter.combat;
        int cid = combat.whoHitMeCid;
        combat.whoHitMeCid = -1;
        if (cid == -1) {
            combat.whoHitMe = OBJ_HANDLE_NONE;
        } else {
            Object** critters = nullptr;
            int count = obj_create_list(-1, map_elevation, OBJ_TYPE_CRITTER, &critters);
            combat.whoHitMe = OBJ_HANDLE_NONE;
            if (count > 0) {
                int index = find_cid(0, cid, critters, count);
                if (index < count) {
                    combat.whoHitMe = obj_handle(critters[index]);
                }
                obj_delete_list(critters);
            }
        }

        scratch->inventory = Inventory{0, 0, nullptr};
        scratch->flags &= ~OBJECT_NO_REMOVE;
        // Its script, if any, now belongs to the player.
        scratch->sid = -1;
        if (obj_erase_object(scratch, nullptr) == -1) {
            debug_printf("\nError: obj_load_dude: Can't destroy temp object!\n");
        }
    } else {
        rc = -1;
    }

    inven_reset_dude();
    int center;
    // The caller closes the file on any failure; closing here too would close it twice.
    if (db_freadInt(stream, &center) == -1) {
        return -1;
    }
    tile_set_center(center, 3);
    return rc;
}

} // namespace drovane
