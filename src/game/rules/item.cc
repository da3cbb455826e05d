// Items and inventories: every change to an inventory, and the item questions the rest of the game asks.
#include "game/rules/item.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "game/base/message_format.h"
#include "game/rules/critter.h"
#include "game/rules/item_local.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/perk.h"
#include "game/rules/stat.h"
#include "game/base/game_monitor.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

MessageList item_message_file;

namespace {

constexpr unsigned int HELD_FLAGS = OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND;
constexpr unsigned int EQUIPPED_FLAGS = HELD_FLAGS | OBJECT_WORN;
constexpr int INVENTORY_GROWTH = 10;

bool is_container(Object* item)
{
    return item_proto_typed(item, ITEM_TYPE_CONTAINER) != nullptr;
}

bool is_critter_art(Object* object)
{
    return object != nullptr && fid_type(object->fid) == OBJ_TYPE_CRITTER;
}

// The five update words that decide whether two objects may share a slot; the quantity word is left out
// for ammunition and money, whose stacks merge whatever their top pack or amount.
bool same_update_words(Object* a, Object* b, bool skip_quantity)
{
    int wa[4];
    int wb[4];
    std::memcpy(wa, &a->data.weapon, sizeof(wa));
    std::memcpy(wb, &b->data.weapon, sizeof(wb));
    if (a->data.flags != b->data.flags) {
        return false;
    }
    for (int i = skip_quantity ? 1 : 0; i < 4; i++) {
        if (wa[i] != wb[i]) {
            return false;
        }
    }
    return true;
}

// Held, worn and queued items never stack: those marks are what other modules find them by.
bool identical(Object* a, Object* b)
{
    if (a == nullptr || b == nullptr || a->pid != b->pid || a->sid != b->sid) {
        return false;
    }
    if (((a->flags | b->flags) & (EQUIPPED_FLAGS | OBJECT_QUEUED)) != 0) {
        return false;
    }
    ItemProto* proto = item_proto_of(a);
    if (proto != nullptr && proto->data.type == ITEM_TYPE_CONTAINER) {
        return false;
    }
    if (a->inventory.length != 0 || b->inventory.length != 0 || a->inventory.capacity != b->inventory.capacity
        || a->inventory.items != b->inventory.items) {
        return false;
    }
    bool skip_quantity = a->pid == PID_MONEY || (proto != nullptr && proto->data.type == ITEM_TYPE_AMMO);
    return same_update_words(a, b, skip_quantity);
}

int clamp_int(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int remove_from(Object* owner, Object* item, int quantity)
{
    Inventory* inventory = &owner->inventory;
    for (int i = 0; i < inventory->length; i++) {
        InventoryItem* slot = &inventory->items[i];
        if (slot->item != item) {
            if (is_container(slot->item) && remove_from(slot->item, item, quantity) == 0) {
                return 0;
            }
            continue;
        }
        if (quantity > slot->quantity) {
            return -1;
        }
        if (quantity == slot->quantity) {
            for (int j = i; j < inventory->length - 1; j++) {
                inventory->items[j] = inventory->items[j + 1];
            }
            inventory->length--;
            return 0;
        }
        // The rest of the stack stays as a copy, so the removed object is free to go; the copy holds full
        // packs and the removed part the partial top pack.
        Object* copy;
        if (obj_copy(&copy, item) == -1) {
            return -1;
        }
        obj_disconnect(copy, nullptr);
        copy->owner = owner;
        // A held or worn mark belongs to one unit, the one leaving: the rest stays in the list unmarked, as
        // the units of a held item that item_replace marks again when it wants them held.
        copy->flags &= ~EQUIPPED_FLAGS;
        if (item_get_type(item) == ITEM_TYPE_AMMO) {
            copy->data.ammo.quantity = item_w_max_ammo(item);
        }
        slot->item = copy;
        slot->quantity -= quantity;
        return 0;
    }
    return -1;
}

// A move the destination refused: back to the source, else onto the map where the source is.
void move_back(Object* from, Object* item, int quantity)
{
    if (item_add_force(from, item, quantity) == 0) {
        return;
    }
    Object* place = obj_top_environment(from);
    if (place == nullptr) {
        place = from;
    }
    Rect rect;
    if (obj_connect(item, place->tile, place->elevation, &rect) == 0) {
        tile_refresh_rect(&rect, map_elevation);
    }
}

int container_weight_check(Object* container, Object* item, int quantity)
{
    long long size = static_cast<long long>(quantity) * item_size(item);
    if (item_c_curr_size(container) + size >= item_c_max_size(container)) {
        return -6;
    }
    Object* top = obj_top_environment(container);
    if (is_critter_art(top)) {
        long long weight = static_cast<long long>(quantity) * item_weight(item);
        if (item_total_weight(top) + weight > stat_level(top, STAT_CARRY_WEIGHT)) {
            return -6;
        }
    }
    return 0;
}

// Items the screen holds for a critter are out of its inventory; each counts once (one item may fill both
// hands).
template <typename Measure>
long long held_outside(Object* owner, Measure measure)
{
    if (!is_critter_art(owner)) {
        return 0;
    }
    long long total = 0;
    Object* right = inven_right_hand(owner);
    Object* left = inven_left_hand(owner);
    Object* worn = inven_worn(owner);
    if (right != nullptr && (right->flags & OBJECT_IN_RIGHT_HAND) == 0) {
        total += measure(right);
    }
    if (left != nullptr && left != right && (left->flags & OBJECT_IN_LEFT_HAND) == 0) {
        total += measure(left);
    }
    if (worn != nullptr && (worn->flags & OBJECT_WORN) == 0) {
        total += measure(worn);
    }
    return total;
}

Object* replace_in(Object* owner, Object* item, int flags)
{
    Inventory* inventory = &owner->inventory;
    for (int i = 0; i < inventory->length; i++) {
        Object* candidate = inventory->items[i].item;
        if (identical(candidate, item)) {
            if (item_remove_mult(owner, candidate, 1) == -1) {
                continue;
            }
            candidate->flags |= flags;
            if (item_add_force(owner, candidate, 1) == 0) {
                return candidate;
            }
            candidate->flags &= ~static_cast<unsigned int>(flags);
            if (item_add_force(owner, candidate, 1) != 0) {
                obj_destroy(candidate);
            }
            continue;
        }
        if (is_container(candidate)) {
            Object* found = replace_in(candidate, item, flags);
            if (found != nullptr) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

ItemProto* item_proto_of(Object* item)
{
    Proto* proto;
    if (item == nullptr || pid_type(item->pid) != OBJ_TYPE_ITEM || proto_ptr(item->pid, &proto) == -1) {
        return nullptr;
    }
    return &proto->item;
}

ItemProto* item_proto_typed(Object* item, int item_type)
{
    ItemProto* proto = item_proto_of(item);
    return proto != nullptr && proto->data.type == item_type ? proto : nullptr;
}

void item_print(int num, int limit, int number, const char* name)
{
    MessageListItem entry;
    char line[260];
    int size = std::min<int>(limit, sizeof(line));
    message_format_int_text(line, size, getmsg(&item_message_file, &entry, num), number, name);
    game_monitor_print(line);
}

void item_stealth_off(Object* holder, Object* except)
{
    if (holder == nullptr) {
        return;
    }
    for (Object* held : { inven_right_hand(holder), inven_left_hand(holder) }) {
        if (held != nullptr && held != except && held->pid == PID_STEALTH_DEVICE_ON) {
            return;
        }
    }
    if ((holder->flags & OBJECT_TRANS_GLASS) != 0) {
        holder->flags &= ~OBJECT_TRANS_GLASS;
        item_refresh_bounds(holder);
    }
}

void item_refresh_bounds(Object* object)
{
    Rect rect;
    obj_bound(object, &rect);
    tile_refresh_rect(&rect, object->elevation);
}

// ---- module ----

int item_init()
{
    if (!message_init(&item_message_file)) {
        return -1;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "item.msg");
    if (!message_load(&item_message_file, path)) {
        return -1;
    }
    return 0;
}

int item_reset()
{
    return 0;
}

int item_exit()
{
    message_exit(&item_message_file);
    return 0;
}

int item_save(DB_FILE* /*stream*/)
{
    return 0;
}

int item_load(DB_FILE* /*stream*/)
{
    return 0;
}

// ---- inventory changes ----

int item_add_force(Object* owner, Object* item, int quantity)
{
    if (owner == nullptr || item == nullptr || quantity < 1) {
        return -1;
    }
    // Objects the world keeps through every reset (the player, party members, the cursor) are held
    // elsewhere by pointer: an inventory's objects are freed with their holder, which would free them too.
    if ((item->flags & OBJECT_NO_REMOVE) != 0) {
        return -1;
    }
    // An item already held stays in its one slot: held elsewhere it would be in two inventories at once,
    // and merged into an identical slot of its own holder it would fill two slots; either way it would be
    // freed twice.
    if (item->owner != nullptr) {
        if (item->owner != owner) {
            return -1;
        }
        debug_printf("Warning! Attempt to add same item twice in item_add()\n");
        return 0;
    }
    // An item put inside itself would make every walk of the inventory tree endless.
    for (Object* holder = owner; holder != nullptr; holder = holder->owner) {
        if (holder == item) {
            return -1;
        }
    }
    Inventory* inventory = &owner->inventory;
    int i = 0;
    while (i < inventory->length && !identical(inventory->items[i].item, item)) {
        i++;
    }
    if (i < inventory->length) {
        InventoryItem* slot = &inventory->items[i];
        if (slot->item == item) {
            debug_printf("Warning! Attempt to add same item twice in item_add()\n");
            return 0;
        }
        int added = quantity;
        if (item_get_type(item) == ITEM_TYPE_AMMO) {
            int pack = item_w_max_ammo(item);
            long long rounds = static_cast<long long>(item->data.ammo.quantity) + slot->item->data.ammo.quantity;
            if (rounds > pack) {
                item->data.ammo.quantity = clamp_int(std::min<long long>(rounds - pack, pack));
            } else {
                // The two partial top packs become one.
                item->data.ammo.quantity = clamp_int(rounds);
                added = quantity - 1;
            }
        }
        if (slot->quantity > INT_MAX - added) {
            return -1;
        }
        slot->quantity += added;
        // Held, worn and queued items never merge, so nothing the other modules hold is erased here; the
        // caller's own pointers to the slot's old object are stale from now on. The slot takes the new
        // object before the old one goes, so the old one's destruction finds no slot of its own to take.
        Object* merged = slot->item;
        slot->item = item;
        merged->owner = nullptr;
        obj_erase_object(merged, nullptr);
    } else {
        if (inventory->length == inventory->capacity) {
            int capacity = inventory->capacity + INVENTORY_GROWTH;
            void* grown = mem_realloc(inventory->items, sizeof(InventoryItem) * capacity);
            if (grown == nullptr) {
                return -1;
            }
            inventory->items = static_cast<InventoryItem*>(grown);
            inventory->capacity = capacity;
        }
        inventory->items[inventory->length++] = InventoryItem{ item, quantity };
    }
    if (item->pid == PID_STEALTH_DEVICE_ON && (item->flags & HELD_FLAGS) != 0 && (owner->flags & OBJECT_TRANS_GLASS) == 0) {
        owner->flags |= OBJECT_TRANS_GLASS;
        item_refresh_bounds(owner);
    }
    // Back in a hand (the screens put their held items back so), a lit flare lights its holder again.
    if (item->pid == PID_FLARE_LIT && (item->flags & HELD_FLAGS) != 0) {
        inven_flare_in_hand(owner, item);
    }
    item->owner = owner;
    return 0;
}

int item_add_mult(Object* owner, Object* item, int quantity)
{
    if (owner == nullptr || item == nullptr || quantity < 1) {
        return -1;
    }
    switch (fid_type(owner->fid)) {
    case OBJ_TYPE_ITEM: {
        ItemProto* proto = item_proto_of(owner);
        int type = proto != nullptr ? proto->data.type : -1;
        if (type == ITEM_TYPE_CONTAINER) {
            int refused = container_weight_check(owner, item, quantity);
            if (refused != 0) {
                return refused;
            }
        } else if (type == ITEM_TYPE_MISC) {
            if (item->pid != proto->data.misc.powerTypePid) {
                return -1;
            }
        } else {
            return -1;
        }
        break;
    }
    case OBJ_TYPE_CRITTER: {
        if (critter_body_type(owner) != 0) {
            return -5;
        }
        long long weight = static_cast<long long>(quantity) * item_weight(item);
        if (item_total_weight(owner) + weight > stat_level(owner, STAT_CARRY_WEIGHT)) {
            return -6;
        }
        break;
    }
    }
    return item_add_force(owner, item, quantity);
}

int item_remove_mult(Object* owner, Object* item, int quantity)
{
    if (owner == nullptr || item == nullptr || quantity < 1) {
        return -1;
    }
    bool held = (item->flags & HELD_FLAGS) != 0;
    Object* holder = obj_top_environment(item);
    if (holder == nullptr) {
        holder = owner;
    }
    if (remove_from(owner, item, quantity) == -1) {
        return -1;
    }
    item->flags &= ~EQUIPPED_FLAGS;
    item->owner = nullptr;
    if (held && (item->pid == PID_STEALTH_DEVICE || item->pid == PID_STEALTH_DEVICE_ON)) {
        item_stealth_off(holder, item);
    }
    // Whichever way it goes (dropped, given, put in a bag, burnt out, destroyed), a lit flare out of the hand
    // takes its light from the holder. A screen that holds it out of the list only for a while puts it back
    // marked, which lights the holder again.
    if (held && item->pid == PID_FLARE_LIT) {
        inven_flare_out_of_hand(owner);
    }
    return 0;
}

int item_move_force(Object* from, Object* to, Object* item, int quantity)
{
    if (item_remove_mult(from, item, quantity) == -1) {
        return -1;
    }
    if (item_add_force(to, item, quantity) == -1) {
        move_back(from, item, quantity);
        return -1;
    }
    item->owner = to;
    return 0;
}

int item_move(Object* from, Object* to, Object* item, int quantity)
{
    if (item_remove_mult(from, item, quantity) == -1) {
        return -1;
    }
    if (item_add_mult(to, item, quantity) != 0) {
        move_back(from, item, quantity);
        return -1;
    }
    item->owner = to;
    return 0;
}

int item_move_all(Object* from, Object* to)
{
    if (from == nullptr) {
        return 0;
    }
    // Each slot is tried once: a slot the destination refuses goes back to the end of the source, and
    // trying the first slot until the source is empty would never end.
    for (int tries = from->inventory.length; tries > 0 && from->inventory.length > 0; tries--) {
        InventoryItem slot = from->inventory.items[0];
        item_move_force(from, to, slot.item, slot.quantity);
    }
    return 0;
}

int item_drop_all(Object* critter, int tile)
{
    if (critter == nullptr || critter->inventory.length == 0) {
        return 0;
    }
    bool dropped_held = false;
    int index = fid_index(critter->fid);
    Inventory* inventory = &critter->inventory;
    while (inventory->length > 0) {
        InventoryItem slot = inventory->items[0];
        Object* item = slot.item;
        if ((item->flags & EQUIPPED_FLAGS) != 0) {
            dropped_held = true;
            if ((item->flags & OBJECT_WORN) != 0 && item_get_type(item) == ITEM_TYPE_ARMOR) {
                adjust_ac(critter, item, nullptr);
                Proto* proto;
                if (proto_ptr(critter->pid, &proto) == 0) {
                    index = fid_index(proto->header.fid);
                }
            }
        }
        // Money leaves as one object carrying its amount; anything else one object per unit.
        int units = item->pid == PID_MONEY ? 1 : slot.quantity;
        int take = item->pid == PID_MONEY ? slot.quantity : 1;
        bool stopped = false;
        for (int unit = 0; unit < units; unit++) {
            Object* piece = inventory->items[0].item;
            if (item_remove_mult(critter, piece, take) == -1) {
                stopped = true;
                break;
            }
            if (piece->pid == PID_MONEY) {
                piece->data.misc.quantity = take;
            }
            Rect rect;
            if (obj_connect(piece, tile, critter->elevation, &rect) == -1) {
                if (item_add_force(critter, piece, take) == -1) {
                    obj_destroy(piece);
                }
                stopped = true;
                break;
            }
            tile_refresh_rect(&rect, map_elevation);
        }
        if (stopped) {
            break;
        }
    }
    if (dropped_held) {
        int fid = art_id(OBJ_TYPE_CRITTER, index, fid_anim_code(critter->fid), 0, fid_direction(critter->fid))
            | (critter->fid & 0x70000000);
        Rect rect;
        obj_change_fid(critter, fid, &rect);
        if (fid_anim_code(critter->fid) == 0) {
            tile_refresh_rect(&rect, map_elevation);
        }
    }
    return 0;
}

Object* item_replace(Object* owner, Object* item, int flags)
{
    if (owner == nullptr || item == nullptr) {
        return nullptr;
    }
    return replace_in(owner, item, flags);
}

// ---- item questions ----

char* item_name(Object* item)
{
    return proto_name(item != nullptr ? item->pid : -1);
}

char* item_description(Object* item)
{
    return proto_description(item != nullptr ? item->pid : -1);
}

int item_get_type(Object* item)
{
    ItemProto* proto = item_proto_of(item);
    return proto != nullptr ? proto->data.type : -1;
}

int item_material(Object* item)
{
    ItemProto* proto = item_proto_of(item);
    return proto != nullptr ? proto->data.material : -1;
}

int item_size(Object* item)
{
    ItemProto* proto = item_proto_of(item);
    return proto != nullptr ? proto->data.size : 0;
}

int item_inv_fid(Object* item)
{
    ItemProto* proto = item_proto_of(item);
    return proto != nullptr ? proto->data.inventoryFid : -1;
}

int item_weight(Object* item)
{
    ItemProto* proto = item_proto_of(item);
    if (proto == nullptr) {
        return 0;
    }
    long long weight = proto->data.weight;
    if (proto->data.type == ITEM_TYPE_CONTAINER) {
        weight += item_total_weight(item);
    } else if (proto->data.type == ITEM_TYPE_WEAPON && item->data.weapon.ammoQuantity > 0) {
        Proto* ammo;
        if (proto_ptr(item->data.weapon.ammoTypePid, &ammo) == 0 && pid_type(item->data.weapon.ammoTypePid) == OBJ_TYPE_ITEM
            && ammo->item.data.type == ITEM_TYPE_AMMO) {
            // Loaded rounds weigh as whole packs.
            int pack = std::max(ammo->item.data.ammo.quantity, 1);
            weight += static_cast<long long>((item->data.weapon.ammoQuantity - 1) / pack + 1) * ammo->item.data.weight;
        }
    }
    return clamp_int(weight);
}

int item_total_weight(Object* owner)
{
    if (owner == nullptr) {
        return 0;
    }
    long long total = 0;
    for (int i = 0; i < owner->inventory.length; i++) {
        const InventoryItem& slot = owner->inventory.items[i];
        total += static_cast<long long>(item_weight(slot.item)) * slot.quantity;
    }
    total += held_outside(owner, item_weight);
    return clamp_int(total);
}

int item_cost(Object* item)
{
    ItemProto* proto = item_proto_of(item);
    if (proto == nullptr) {
        return 0;
    }
    long long cost = proto->data.cost;
    switch (proto->data.type) {
    case ITEM_TYPE_CONTAINER:
        cost += item_total_cost(item);
        break;
    case ITEM_TYPE_WEAPON:
        if (item->data.weapon.ammoQuantity > 0) {
            Proto* ammo;
            int pid = item->data.weapon.ammoTypePid;
            if (proto_ptr(pid, &ammo) == 0 && pid_type(pid) == OBJ_TYPE_ITEM && ammo->item.data.type == ITEM_TYPE_AMMO) {
                int pack = std::max(ammo->item.data.ammo.quantity, 1);
                cost += static_cast<long long>(item->data.weapon.ammoQuantity) * ammo->item.data.cost / pack;
            }
        }
        break;
    case ITEM_TYPE_AMMO: {
        int pack = std::max(proto->data.ammo.quantity, 1);
        cost = cost * item->data.ammo.quantity / pack;
        break;
    }
    }
    return clamp_int(cost);
}

int item_total_cost(Object* owner)
{
    if (owner == nullptr) {
        return 0;
    }
    long long total = 0;
    for (int i = 0; i < owner->inventory.length; i++) {
        const InventoryItem& slot = owner->inventory.items[i];
        ItemProto* proto = item_proto_typed(slot.item, ITEM_TYPE_AMMO);
        if (proto != nullptr) {
            // Full packs below a top pack that may be partial.
            total += static_cast<long long>(slot.quantity - 1) * proto->data.cost + item_cost(slot.item);
        } else {
            total += static_cast<long long>(item_cost(slot.item)) * slot.quantity;
        }
    }
    total += held_outside(owner, item_cost);
    return clamp_int(total);
}

int item_count(Object* owner, Object* item)
{
    if (owner == nullptr || item == nullptr) {
        return 0;
    }
    for (int i = 0; i < owner->inventory.length; i++) {
        const InventoryItem& slot = owner->inventory.items[i];
        if (slot.item == item) {
            return slot.quantity;
        }
        if (is_container(slot.item)) {
            int count = item_count(slot.item, item);
            if (count > 0) {
                return count;
            }
        }
    }
    return 0;
}

bool item_queued(Object* item)
{
    if (item == nullptr) {
        return false;
    }
    if ((item->flags & OBJECT_QUEUED) != 0) {
        return true;
    }
    for (int i = 0; i < item->inventory.length; i++) {
        Object* inner = item->inventory.items[i].item;
        if ((inner->flags & OBJECT_QUEUED) != 0 || (is_container(inner) && item_queued(inner))) {
            return true;
        }
    }
    return false;
}

bool item_grey(Object* item)
{
    if (item_get_type(item) != ITEM_TYPE_WEAPON || obj_dude == nullptr) {
        return false;
    }
    constexpr int CRIPPLED_LEFT_ARM = 0x10;
    constexpr int CRIPPLED_RIGHT_ARM = 0x20;
    int arms = obj_dude->data.critter.combat.results & (CRIPPLED_LEFT_ARM | CRIPPLED_RIGHT_ARM);
    if (arms == (CRIPPLED_LEFT_ARM | CRIPPLED_RIGHT_ARM)) {
        return true;
    }
    return arms != 0 && item_w_is_2handed(item) != 0;
}

Object* item_hit_with(Object* critter, int hit_mode)
{
    switch (hit_mode) {
    case HIT_MODE_RIGHT_WEAPON_PRIMARY:
    case HIT_MODE_RIGHT_WEAPON_SECONDARY:
    case HIT_MODE_RIGHT_WEAPON_RELOAD:
        return inven_right_hand(critter);
    case HIT_MODE_LEFT_WEAPON_PRIMARY:
    case HIT_MODE_LEFT_WEAPON_SECONDARY:
    case HIT_MODE_LEFT_WEAPON_RELOAD:
        return inven_left_hand(critter);
    }
    return nullptr;
}

Object* item_hit_weapon(Object* critter, int hit_mode)
{
    Object* item = item_hit_with(critter, hit_mode);
    return item != nullptr && item_get_type(item) == ITEM_TYPE_WEAPON ? item : nullptr;
}

static ItemMpCostFunc mp_cost_hook = nullptr;

ItemMpCostFunc item_mp_cost_hook()
{
    return mp_cost_hook;
}

void item_set_mp_cost_hook(ItemMpCostFunc func)
{
    mp_cost_hook = func;
}

int item_mp_cost(Object* critter, int hit_mode, bool aimed)
{
    if (mp_cost_hook != nullptr) {
        return mp_cost_hook(critter, hit_mode, aimed);
    }
    Object* item = item_hit_with(critter, hit_mode);
    if (item != nullptr && item_get_type(item) != ITEM_TYPE_WEAPON) {
        return 2;
    }
    return item_w_mp_cost(critter, hit_mode, aimed);
}

// ---- armour bonuses ----

void adjust_ac(Object* critter, Object* old_armour, Object* new_armour)
{
    if (critter == nullptr || critter != obj_dude) {
        return;
    }
    // The difference taken wide: an armour's prototype may hold any int.
    auto shift = [critter](int stat, long long to, long long from) {
        if (to != from) {
            stat_add_bonus(critter, stat, to - from);
        }
    };
    shift(STAT_ARMOR_CLASS, item_ar_ac(new_armour), item_ar_ac(old_armour));
    for (int type = 0; type < 7; type++) {
        shift(STAT_DAMAGE_RESISTANCE + type, item_ar_dr(new_armour, type), item_ar_dr(old_armour, type));
        shift(STAT_DAMAGE_THRESHOLD + type, item_ar_dt(new_armour, type), item_ar_dt(old_armour, type));
    }
    if (old_armour != nullptr) {
        perk_remove_effect(critter, item_ar_perk(old_armour));
    }
    if (new_armour != nullptr) {
        perk_add_effect(critter, item_ar_perk(new_armour));
    }
}

} // namespace drovane
