// The rules' small world with item prototypes.
#include "support/item_world.h"

#include <algorithm>

#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/trait.h"
#include "game/shell/game.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "plib/db/db.h"
#include "support/bytes.h"
#include "support/item_writer.h"

namespace drovane::test {

// Builds a small world for item rules out of prototypes composed here and handed to the rules'
// world. The constructor only fills rules.items, so a test can alter them before open brings up
// the world, the global variables and the event queue. After that make and give create items from
// those prototypes, and set_ranks feeds perk ranks through the game's own loader. close undoes
// open, and the destructor calls it too.
ItemWorld::ItemWorld()
{
    WeaponSpec pistol;
    pistol.min_damage = 5;
    pistol.max_damage = 12;
    pistol.range = {20, 20};
    pistol.ap = {5, 6};
    pistol.caliber = 1;
    pistol.ammo_pid = ITEM_AMMO;
    pistol.magazine = 20;
    pistol.primary = 6;
    pistol.anim_code = 5;
    WeaponSpec spear;
    spear.min_damage = 3;
    spear.max_damage = 10;
    spear.damage_type = 3;
    spear.range = {20, 1};
    spear.ap = {4, 4};
    spear.primary = 5;
    spear.secondary = 4;
    spear.anim_code = 4;
    WeaponSpec knife;
    knife.min_damage = 1;
    knife.max_damage = 6;
    knife.ap = {3, 2};
    knife.primary = 3;
    knife.secondary = 4;
    knife.anim_code = 2;
    // Copied from the pistol, so damage 5 to 12, range 20, calibre 1 and the ammunition carry
    // over.
    WeaponSpec smg = pistol;
    smg.primary = 6;
    smg.secondary = 7;
    smg.magazine = 30;
    smg.burst = 10;
    smg.big_gun = true;
    WeaponSpec flamer;
    flamer.damage_type = 2;
    flamer.primary = 8;
    flamer.two_handed = true;
    flamer.range = {5, 5};
    // Copied from the smg, so magazine 30, burst 10 and calibre 1 carry over; a later change to
    // the smg above reaches this one too.
    WeaponSpec rifle = smg;
    rifle.damage_type = 1;
    rifle.big_gun = true;
    rifle.secondary = 0;
    WeaponSpec flare;
    flare.primary = 5;
    flare.range = {15, 15};
    ArmourSpec armour;
    armour.ac = 5;
    // Each damage type gets its own numbers, type 3 for instance resistance 13 and threshold 3, so
    // a lookup with the wrong index shows up in a result.
    for (int d = 0; d < 7; d++) {
        armour.dr[d] = 10 + d;
        armour.dt[d] = d;
    }
    armour.perk = 2;
    armour.male_fid = 7;
    armour.female_fid = 8;
    DrugSpec salve;
    salve.stats = {35, -1, -1};
    salve.amounts = {5, 0, 0};
    DrugSpec tonic;
    // The amounts of each stat add up to zero: +2 at once, +1 left after the first delay and 0
    // after the second. A slot with stat -1 is unused and has amount 0.
    tonic.stats = {0, 2, -1};
    tonic.amounts = {2, 2, 0};
    tonic.delay1 = 60;
    tonic.amounts1 = {-1, -1, 0};
    tonic.delay2 = 120;
    tonic.amounts2 = {-1, -1, 0};
    tonic.addiction = 20;
    tonic.withdrawal_perk = 56;
    tonic.onset = 1440;

    // Light belongs to the common prototype fields and not to WeaponSpec, so it is set once the
    // weapon is converted.
    ProtoFile flare_proto = weapon_proto(ITEM_FLARE, flare);
    flare_proto.light_distance = 8;
    flare_proto.light_intensity = 0x8000;
    ProtoFile ammo = ammo_proto(ITEM_AMMO, 1, 24);
    ammo.weight = 2;
    ammo.cost = 48;
    // Copied after weight and cost are set, so the two types differ in nothing but their PID.
    ProtoFile ammo_ap = ammo;
    ammo_ap.pid = ITEM_AMMO_AP;
    rules.items = {
        weapon_proto(ITEM_PISTOL, pistol), ammo, ammo_ap,
        ammo_proto(ITEM_SHELLS, 2, 10), weapon_proto(ITEM_SPEAR, spear), weapon_proto(ITEM_KNIFE, knife),
        armour_proto(ITEM_ARMOUR, armour), container_proto(ITEM_BOX, 10), plain_item_proto(ITEM_STONE, 5, 1, 3, 5),
        weapon_proto(ITEM_SMG, smg), weapon_proto(ITEM_FLAMER, flamer), drug_proto(ITEM_SALVE, salve),
        plain_item_proto(ITEM_CELL, 5, 1, 1, 10), weapon_proto(ITEM_RIFLE, rifle), plain_item_proto(ITEM_HEAVY, 5, 4, 50, 100),
        plain_item_proto(ITEM_MONEY, 5, 0, 0, 1), misc_item_proto(ITEM_COUNTER, ITEM_CELL, 1, 10),
        misc_item_proto(ITEM_COUNTER_ON, ITEM_CELL, 1, 10), misc_item_proto(ITEM_STEALTH, ITEM_CELL, 1, 3),
        misc_item_proto(ITEM_STEALTH_ON, ITEM_CELL, 1, 3), misc_item_proto(ITEM_SENSOR, ITEM_CELL, 1, 2),
        drug_proto(ITEM_TONIC, tonic), flare_proto,
    };
}

ItemWorld::~ItemWorld()
{
    close();
}

bool ItemWorld::open()
{
    if (!rules.open()) {
        return false;
    }
    // Set only once the rules' world is up; after a failed open, close returns early and leaves
    // the queue and globals alone.
    opened_ = true;
    // The game works directly on the vector's storage, so its writes show in globals. Resizing the
    // vector while the world is open would leave this pointer dangling.
    game_global_vars = globals.data();
    num_game_global_vars = static_cast<int>(globals.size());
    queue_init();
    return true;
}

void ItemWorld::close()
{
    if (!opened_) {
        return;
    }
    // Cleared first, so that an explicit close followed by the destructor tears down once.
    opened_ = false;
    queue_clear();
    for (Object* critter : {&rules.player, &rules.guard, &rules.trader}) {
        // The critters are members of rules, so their inventories are freed before rules.close.
        obj_inven_free(&critter->inventory);
    }
    trait_reset();
    perk_reset();
    game_global_vars = nullptr;
    num_game_global_vars = 0;
    rules.close();
}

Object* ItemWorld::make(int pid)
{
    Object* object;
    if (obj_pid_new(&object, pid) == -1) {
        return nullptr;
    }
    obj_disconnect(object, nullptr);
    // The update words a new item takes from its prototype (the rules' world runs without proto_init).
    Proto* proto;
    if (proto_ptr(pid, &proto) == 0) {
        const ItemProtoData& data = proto->item.data;
        // A new pistol thus starts with 20 rounds of ITEM_AMMO. Other types, and an item whose
        // prototype is not found, keep what obj_pid_new gave them.
        switch (data.type) {
        case ITEM_TYPE_WEAPON:
            object->data.weapon.ammoQuantity = data.weapon.ammoCapacity;
            object->data.weapon.ammoTypePid = data.weapon.ammoTypePid;
            break;
        case ITEM_TYPE_AMMO:
            object->data.ammo.quantity = data.ammo.quantity;
            break;
        case ITEM_TYPE_MISC:
            object->data.misc.quantity = data.misc.charges;
            break;
        }
    }
    return object;
}

Object* ItemWorld::give(Object* owner, int pid, int quantity)
{
    Object* object = make(pid);
    if (object != nullptr && item_add_force(owner, object, quantity) == -1) {
        // The item has no owner after a failed add, so it is erased here and the caller has
        // nothing to release.
        obj_erase_object(object, nullptr);
        return nullptr;
    }
    return object;
}

bool ItemWorld::set_ranks(std::initializer_list<std::pair<int, int>> ranks)
{
    std::vector<uint8_t> bytes;
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        int rank = 0;
        for (auto [p, r] : ranks) {
            // The last pair for a perk wins: {2, 1} and {2, 3} give perk 2 rank 3. A pair whose
            // perk is outside 0 to PERK_COUNT - 1 matches nothing.
            rank = p == perk ? r : rank;
        }
        put_be32(bytes, rank);
    }
    if (!rules.db.patch("perk.sav", bytes)) {
        return false;
    }
    DB_FILE* in = db_fopen("perk.sav", "rb");
    bool ok = in != nullptr && perk_load(in) == 0;
    db_fclose(in);
    return ok;
}

} // namespace drovane::test
