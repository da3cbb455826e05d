// The party: joining and leaving, the saved party block, scripts and carried items across a map change,
// copies of party critters left on maps, rest and placement on arrival.
#include "game/rules/party.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/rules/critter.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/win.h"
#include "platform.h"
#include "support/bytes.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/object_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kHealingRate = 4;
// One of the critters whose copies are looked for on every map.
constexpr int kSpecialPid = 0x100003F;

class Party : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        ASSERT_EQ(partyMemberCount, 1);
        ASSERT_EQ(obj_from_handle(partyMemberList[0].object), obj_dude);
        std::memset(&pc_proto.data, 0, sizeof(pc_proto.data));
        pc_proto.data.baseStats[STAT_MAXIMUM_HIT_POINTS] = 100;
        pc_proto.data.baseStats[STAT_HEALING_RATE] = kHealingRate;
    }
    void TearDown() override
    {
        partyMemberClear();
        proto_remove_all();
        world.close();
        mem_free(map_local_vars);
        map_local_vars = nullptr;
        num_map_local_vars = 0;
    }

    // A critter of its own prototype on the map, or off it for tile -1.
    Object* critter(int pid, int tile = 20200)
    {
        Proto* proto = nullptr;
        if (proto_ptr(pid, &proto) == -1) {
            EXPECT_EQ(proto_find_free_subnode(OBJ_TYPE_CRITTER, &proto), 0);
            std::memset(proto, 0, static_cast<size_t>(proto_size(OBJ_TYPE_CRITTER)));
            proto->critter.pid = pid;
            proto->critter.fid = art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
            proto->critter.messageId = -1;
            proto->critter.sid = -1;
            proto->critter.data.baseStats[STAT_MAXIMUM_HIT_POINTS] = 100;
            proto->critter.data.baseStats[STAT_HEALING_RATE] = kHealingRate;
        }
        Object* object = nullptr;
        EXPECT_EQ(obj_new(&object, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0), pid), 0);
        if (tile != -1) {
            EXPECT_EQ(obj_move_to_tile(object, tile, 0, nullptr), 0);
        }
        object->sid = -1;
        return object;
    }

    // A critter script with local variables holding the values.
    int script_for(Object* object, const std::vector<int>& locals)
    {
        int sid;
        EXPECT_EQ(scr_new(&sid, SCRIPT_TYPE_CRITTER), 0);
        Script* script;
        EXPECT_EQ(scr_ptr(sid, &script), 0);
        script->owner = obj_handle(object);
        script->owner_id = object->id;
        script->local_vars_count = static_cast<int>(locals.size());
        script->local_vars_offset = map_malloc_local_var(script->local_vars_count);
        for (size_t i = 0; i < locals.size(); i++) {
            map_local_vars[script->local_vars_offset + static_cast<int>(i)] = locals[i];
        }
        object->sid = sid;
        return sid;
    }

    // An item with an item script, carried by the holder.
    Object* carried_item(Object* holder)
    {
        Object* item = nullptr;
        EXPECT_EQ(obj_new(&item, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), 0x0000050), 0);
        obj_disconnect(item, nullptr);
        int sid;
        EXPECT_EQ(scr_new(&sid, SCRIPT_TYPE_ITEM), 0);
        item->sid = sid;
        item->owner = holder;
        Inventory& inventory = holder->inventory;
        inventory.items = static_cast<InventoryItem*>(mem_realloc(inventory.items, sizeof(InventoryItem) * static_cast<size_t>(inventory.length + 1)));
        inventory.items[inventory.length++] = {item, 1};
        inventory.capacity = inventory.length;
        return item;
    }

    ObjectWorld world;
};

TEST_F(Party, TwentyEntriesAtMostAndOneCritterOfAPrototype)
{
    std::vector<Object*> members;
    for (int i = 1; i < PARTY_MEMBER_CAPACITY; i++) {
        Object* member = critter(0x1000100 + i, 20200 + i);
        ASSERT_EQ(partyMemberAdd(member), 0) << i;
        members.push_back(member);
    }
    EXPECT_EQ(partyMemberCount, 20);
    EXPECT_EQ(partyMemberAdd(critter(0x1000200)), -1);
    // Already a member, or of a member's prototype: 0 and nothing added (checked before the full list
    // would refuse only when there is room).
    ASSERT_EQ(partyMemberRemove(members.back()), 0);
    Object* twin = critter(0x1000101, 20500);
    EXPECT_EQ(partyMemberAdd(twin), 0);
    EXPECT_EQ(partyMemberAdd(members[0]), 0);
    EXPECT_EQ(partyMemberCount, 19);
    EXPECT_FALSE(isPartyMember(twin));

    // Joining marks the object and gives it its party identity.
    Object* first = members[0];
    EXPECT_EQ(first->id, 18000 + 0x101);
    EXPECT_EQ(first->flags & 0x404u, 0x404u);
    EXPECT_TRUE(isPartyMember(first));
    EXPECT_EQ(partyMemberFindObjFromPid(0x1000101), first);
    EXPECT_EQ(partyMemberFindObjFromPid(PID_PLAYER), obj_dude);
    EXPECT_EQ(partyMemberFindObjFromPid(0x1000300), nullptr);
    EXPECT_TRUE(isPartyMember(obj_dude));
}

// Objects restarting may make the new player where the old one was: it still takes the party's identity.
TEST_F(Party, APlayerMadeAnewAtTheOldAddressJoinsAsThePlayer)
{
    int id = obj_dude->id;
    obj_dude->id = 7;
    ASSERT_EQ(partyMemberAdd(obj_dude), 0);
    EXPECT_EQ(obj_dude->id, id);
    EXPECT_TRUE(isPartyMember(obj_dude));
    EXPECT_EQ(partyMemberCount, 1);
}

TEST_F(Party, RemovingMovesTheLastEntryIntoTheGap)
{
    Object* a = critter(0x1000001);
    Object* b = critter(0x1000002);
    Object* c = critter(0x1000003);
    for (Object* member : {a, b, c}) {
        ASSERT_EQ(partyMemberAdd(member), 0);
    }
    ASSERT_EQ(partyMemberRemove(b), 0);
    EXPECT_EQ(partyMemberCount, 3);
    EXPECT_EQ(obj_from_handle(partyMemberList[1].object), a);
    EXPECT_EQ(obj_from_handle(partyMemberList[2].object), c);
    EXPECT_EQ(b->flags & 0x404u, 0u);
    EXPECT_FALSE(isPartyMember(b));
    // The player, a stranger and null are not removed.
    EXPECT_EQ(partyMemberRemove(obj_dude), -1);
    EXPECT_EQ(partyMemberRemove(b), -1);
    EXPECT_EQ(partyMemberRemove(nullptr), -1);
}

// The objects' shut-down ends the party and takes the members along with the player, though no emptying of the
// world may remove them: each goes the one way every object goes, items and script included. A member left in a
// list would be lost unfreed when the objects start again.
TEST_F(Party, TheObjectsShutDownDestroysEveryMember)
{
    Object* scripted = critter(0x1000001);
    script_for(scripted, {7});
    Object* carrier = critter(0x1000002, 20202);
    ObjectHandle item = obj_handle(carried_item(carrier));
    // One off the map too.
    Object* floating = critter(0x1000003, -1);
    std::vector<ObjectHandle> members;
    for (Object* member : {scripted, carrier, floating}) {
        ASSERT_EQ(partyMemberAdd(member), 0);
        members.push_back(obj_handle(member));
    }
    ASSERT_EQ(partyMemberCount, 4);
    const int sid = scripted->sid;
    ASSERT_EQ(scr_ptr(sid, nullptr), 0);
    obj_exit();
    for (ObjectHandle member : members) {
        EXPECT_EQ(obj_from_handle(member), nullptr);
    }
    EXPECT_EQ(obj_from_handle(item), nullptr);
    EXPECT_EQ(scr_ptr(sid, nullptr), -1);
    EXPECT_EQ(partyMemberCount, 1);
}

TEST_F(Party, APreparedPartyRefusesChangesAndLogsThem)
{
    Object* a = critter(0x1000001);
    Object* b = critter(0x1000002);
    ASSERT_EQ(partyMemberAdd(a), 0);
    int sid = script_for(a, {});
    ASSERT_EQ(partyMemberRemove(a), 0);
    ASSERT_EQ(partyMemberAdd(a), 0);
    Script* script;
    ASSERT_EQ(scr_ptr(a->sid, &script), 0);
    EXPECT_NE(a->sid, sid);
    EXPECT_EQ(a->sid, 0x4000000 | (18000 + 1));
    EXPECT_EQ(script->owner_id, a->id);
    EXPECT_EQ(script->flags & 0x18, 0x18);

    ASSERT_EQ(partyMemberPrepSave(), 0);
    // Saving lets the members and their scripts go into the map.
    EXPECT_EQ(a->flags & 0x404u, 0u);
    EXPECT_EQ(script->flags & 0x18, 0);
    DebugCapture log;
    EXPECT_EQ(partyMemberAdd(b), -1);
    EXPECT_EQ(partyMemberRemove(a), -1);
    EXPECT_NE(log.text().find("\npartyMemberAdd DENIED: "), std::string::npos);
    EXPECT_NE(log.text().find("\npartyMemberRemove DENIED: "), std::string::npos);
    EXPECT_EQ(partyMemberPrepLoad(), -1);
    ASSERT_EQ(partyMemberUnPrepSave(), 0);
    EXPECT_EQ(a->flags & 0x404u, 0x404u);
    EXPECT_EQ(script->flags & 0x18, 0x18);
    EXPECT_EQ(partyMemberAdd(b), 0);
}

TEST_F(Party, TheSavedBlockNamesTheMembersAndLoadsBack)
{
    Object* a = critter(0x1000007);
    Object* b = critter(0x1000009);
    ASSERT_EQ(partyMemberAdd(a), 0);
    ASSERT_EQ(partyMemberAdd(b), 0);
    DB_FILE* out = db_fopen("party.sav", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(partyMemberSave(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("party.sav", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    const std::vector<uint8_t> expected = {0, 0, 0, 3, 0, 0, 0x4E, 0x20, 0, 0, 0x46, 0x57, 0, 0, 0x46, 0x59};
    EXPECT_EQ(bytes, expected);

    // Loading after the map came back finds the members among its objects by identifier.
    partyMemberList[1].object = OBJ_HANDLE_NONE;
    partyMemberList[2].object = OBJ_HANDLE_NONE;
    partyMemberCount = 1;
    a->flags &= ~0x404u;
    in = db_fopen("party.sav", "rb");
    ASSERT_EQ(partyMemberLoad(in), 0);
    db_fclose(in);
    EXPECT_EQ(partyMemberCount, 3);
    EXPECT_EQ(obj_from_handle(partyMemberList[0].object), obj_dude);
    EXPECT_EQ(obj_from_handle(partyMemberList[1].object), a);
    EXPECT_EQ(obj_from_handle(partyMemberList[2].object), b);
    EXPECT_EQ(a->flags & 0x404u, 0x404u);
    EXPECT_EQ(partyMemberItemCount, 20000);
    partyMemberClear();

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* log;
    };
    const Case cases[] = {
        {"unknown id", {0, 0, 0, 2, 0, 0, 0x4E, 0x20, 0, 0, 0x46, 0x58}, "\n  Error: partyMemberLoad: Can't match ID!"},
        {"cut short", {0, 0, 0, 3, 0, 0, 0x4E, 0x20, 0, 0, 0x46, 0x57}, nullptr},
        {"more than the list holds", {0, 0, 0, 21, 0, 0, 0x4E, 0x20}, nullptr},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x4E, 0x20}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out = db_fopen("bad.sav", "wb");
        for (uint8_t byte : c.bytes) {
            db_fputc(byte, out);
        }
        db_fclose(out);
        DebugCapture log;
        in = db_fopen("bad.sav", "rb");
        EXPECT_EQ(partyMemberLoad(in), -1);
        db_fclose(in);
        if (c.log != nullptr) {
            EXPECT_NE(log.text().find(c.log), std::string::npos);
        }
        EXPECT_LE(partyMemberCount, PARTY_MEMBER_CAPACITY);
        EXPECT_EQ(obj_from_handle(partyMemberList[0].object), obj_dude);
    }
}

TEST_F(Party, ScriptsAndCarriedItemScriptsCrossAMapChange)
{
    Object* a = critter(0x1000005);
    script_for(a, {11, 22, 33});
    ASSERT_EQ(partyMemberAdd(a), 0);
    Object* pouch = carried_item(a);
    Object* inner = carried_item(pouch);
    int oldItemSid = pouch->sid;

    ASSERT_EQ(partyMemberPrepItemSaveAll(), 0);
    Script* itemScript;
    ASSERT_EQ(scr_ptr(inner->sid, &itemScript), 0);
    EXPECT_EQ(itemScript->flags & 0x18, 0x18);

    ASSERT_EQ(partyMemberPrepLoad(), 0);
    EXPECT_EQ(partyMemberPrepLoad(), -1);
    // The member's script went with the old map; carried items got identifiers of 20000 and above.
    EXPECT_EQ(scr_ptr(0x4000000 | (18000 + 5), nullptr), -1);
    EXPECT_GE(pouch->id, 20001);
    EXPECT_GE(inner->id, 20001);
    EXPECT_NE(pouch->id, inner->id);

    // The new map: a fresh block of local variables, the old item scripts gone with the old map.
    scr_remove(oldItemSid);
    scr_remove(inner->sid);
    mem_free(map_local_vars);
    map_local_vars = nullptr;
    num_map_local_vars = 0;
    map_malloc_local_var(5);

    ASSERT_EQ(partyMemberRecoverLoad(), 0);
    EXPECT_EQ(partyMemberRecoverLoad(), -1);
    Script* script;
    ASSERT_EQ(scr_ptr(a->sid, &script), 0);
    EXPECT_EQ(a->sid, 0x4000000 | (18000 + 5));
    EXPECT_EQ(script->flags & 0x18, 0x18);
    EXPECT_EQ(script->flags & 0x5, 0);
    EXPECT_EQ(script->program, nullptr);
    ASSERT_EQ(script->local_vars_count, 3);
    ASSERT_EQ(script->local_vars_offset, 5);
    EXPECT_EQ(map_local_vars[5], 11);
    EXPECT_EQ(map_local_vars[7], 33);
    EXPECT_EQ(partyMemberList[1].script, nullptr);

    // Items are recovered from the front of their list: the inner item was saved last.
    EXPECT_EQ(inner->sid, 0x3000000 | 20000);
    EXPECT_EQ(pouch->sid, 0x3000000 | 20001);
    EXPECT_EQ(partyMemberItemCount, 20002);
    ASSERT_EQ(scr_ptr(pouch->sid, &itemScript), 0);
    EXPECT_EQ(itemScript->flags & 0x1D, 0);
    EXPECT_EQ(itemScript->owner_id, pouch->id);
}

TEST_F(Party, AnItemDestroyedWhileItsScriptIsCarriedTakesTheScriptWithIt)
{
    Object* a = critter(0x1000005);
    script_for(a, {});
    ASSERT_EQ(partyMemberAdd(a), 0);
    Object* pouch = carried_item(a);
    ASSERT_EQ(partyMemberPrepLoad(), 0);

    // The old map's scripts go; a script of the new map destroys the pouch and makes an object, which the
    // allocator places in the pouch's memory.
    scr_remove(pouch->sid);
    pouch->sid = -1;
    ASSERT_EQ(obj_erase_object(pouch, nullptr), 0);
    Object* newcomer = nullptr;
    ASSERT_EQ(obj_new(&newcomer, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), 0x0000050), 0);
    newcomer->sid = -1;
    EXPECT_EQ(newcomer, pouch) << "the newcomer took other memory: the test shows less than it should";

    ASSERT_EQ(partyMemberRecoverLoad(), 0);
    EXPECT_EQ(newcomer->sid, -1);
    EXPECT_EQ(scr_ptr(0x3000000 | 20000, nullptr), -1);
    EXPECT_EQ(partyMemberItemCount, 20000);
    EXPECT_EQ(a->inventory.length, 0);
}

TEST_F(Party, AMembersScriptCarriedAcrossAMapChangeNamesNoObjectOfTheOldMap)
{
    Object* a = critter(0x1000005);
    script_for(a, {});
    ASSERT_EQ(partyMemberAdd(a), 0);
    Object* stranger = critter(0x1000006, 20300);
    ASSERT_EQ(scr_set_objs(a->sid, stranger, stranger), 0);
    ASSERT_EQ(partyMemberPrepLoad(), 0);

    // The old map goes with the stranger; the new map makes an object in its memory.
    ASSERT_EQ(obj_erase_object(stranger, nullptr), 0);
    Object* newcomer = critter(0x1000006, 20300);
    EXPECT_EQ(newcomer, stranger) << "the newcomer took other memory: the test shows less than it should";
    ASSERT_EQ(partyMemberRecoverLoad(), 0);

    Script* script;
    ASSERT_EQ(scr_ptr(a->sid, &script), 0);
    EXPECT_EQ(scr_owner(script), a);
    EXPECT_EQ(scr_source(script), nullptr);
    EXPECT_EQ(scr_target(script), nullptr);
}

// The error box and the end of the process recorded, not shown or taken, while the object lives.
class FatalRecorder {
public:
    FatalRecorder()
    {
        boxes.clear();
        exits.clear();
        win_set_system_error_box([](const char* text) { boxes.emplace_back(text); });
        platform_set_exit([](int status) { exits.push_back(status); });
    }
    ~FatalRecorder()
    {
        win_set_system_error_box(nullptr);
        platform_set_exit(nullptr);
    }
    FatalRecorder(const FatalRecorder&) = delete;
    FatalRecorder& operator=(const FatalRecorder&) = delete;

    static inline std::vector<std::string> boxes;
    static inline std::vector<int> exits;
};

// A map change as the game makes it: the new map's scripts take the place of every script the old map had.
void change_map()
{
    ASSERT_EQ(partyMemberPrepLoad(), 0);
    ASSERT_EQ(partyMemberPrepItemSaveAll(), 0);
    scr_remove_all_force();
    ASSERT_EQ(partyMemberRecoverLoad(), 0);
}

TEST_F(Party, AMemberWithoutAScriptCarriesTheScriptsOfWhatItHolds)
{
    FatalRecorder fatal;
    // The player after a killing took its script, and a follower that never had one.
    for (bool player : {true, false}) {
        Object* holder = obj_dude;
        if (!player) {
            holder = critter(0x1000005);
            ASSERT_EQ(partyMemberAdd(holder), 0);
        }
        scr_remove(holder->sid);
        holder->sid = -1;
        Object* pouch = carried_item(holder);
        Object* inner = carried_item(pouch);
        // The second change is the one that found the first had left the items naming scripts gone.
        for (int change = 0; change < 2; change++) {
            change_map();
            for (Object* item : {pouch, inner}) {
                Script* script;
                ASSERT_EQ(scr_ptr(item->sid, &script), 0) << player << " " << change;
                EXPECT_EQ(script->owner_id, item->id);
                EXPECT_GE(item->id, 20001);
            }
            EXPECT_EQ(pouch->owner, holder);
        }
    }
    EXPECT_EQ(FatalRecorder::boxes, std::vector<std::string>{});
    EXPECT_EQ(FatalRecorder::exits, std::vector<int>{});
}

TEST_F(Party, ACarriedItemWhoseScriptIsGoneIsLoggedAndCarriedWithoutIt)
{
    static const struct Case {
        bool markFirst; // the items' scripts marked before the party's are copied
        const char* log;
    } cases[] = {
        {false, "\n  Error!: partyMemberItemSave: Can't find script!"},
        {true, "\n  Error!: partyMemberPrepItemSaveAll: Can't find script!"},
    };
    FatalRecorder fatal;
    for (const Case& c : cases) {
        Object* a = critter(0x1000005);
        script_for(a, {});
        ASSERT_EQ(partyMemberAdd(a), 0);
        Object* pouch = carried_item(a);
        Object* inner = carried_item(pouch);
        scr_remove(pouch->sid);
        DebugCapture log;
        if (c.markFirst) {
            ASSERT_EQ(partyMemberPrepItemSaveAll(), 0);
        }
        change_map();
        EXPECT_NE(log.text().find(c.log), std::string::npos) << c.log;
        EXPECT_EQ(pouch->sid, -1);
        EXPECT_EQ(pouch->owner, a);
        EXPECT_EQ(inner->owner, pouch);
        EXPECT_EQ(scr_ptr(inner->sid, nullptr), 0) << "what the item holds keeps its own script";
        change_map();
        EXPECT_EQ(scr_ptr(inner->sid, nullptr), 0);
        ASSERT_EQ(partyMemberRemove(a), 0);
    }
    EXPECT_EQ(FatalRecorder::boxes, std::vector<std::string>{});
    EXPECT_EQ(FatalRecorder::exits, std::vector<int>{});
}

// Each carried item names a script of its own, of the item type, whose owner it is; no two share one.
void expect_own_scripts(const std::vector<Object*>& items)
{
    std::vector<int> sids;
    for (Object* item : items) {
        Script* script = nullptr;
        ASSERT_EQ(scr_ptr(item->sid, &script), 0) << std::hex << item->sid;
        EXPECT_EQ(static_cast<unsigned>(item->sid) >> 24, static_cast<unsigned>(SCRIPT_TYPE_ITEM));
        EXPECT_EQ(script->owner_id, item->id);
        sids.push_back(item->sid);
    }
    std::sort(sids.begin(), sids.end());
    EXPECT_EQ(std::adjacent_find(sids.begin(), sids.end()), sids.end());
}

// The saved item count numbers the scripts of carried items after each map change: a game starts it at 20000 and
// keeps it within the 24 bits an identifier's number holds, so that a count outside would make identifiers of
// another type or overflow.
TEST_F(Party, ASavedItemCountOutsideTheRangeAGameReachesIsRefused)
{
    FatalRecorder fatal;
    struct Case {
        const char* what;
        uint32_t count;
        bool taken;
    };
    const Case cases[] = {
        {"zero", 0, false},
        {"one below the start", PARTY_ITEM_COUNT_FIRST - 1, false},
        {"the start", PARTY_ITEM_COUNT_FIRST, true},
        {"the largest a game makes", PARTY_ITEM_COUNT_LAST, true},
        {"one past it", PARTY_ITEM_COUNT_LAST + 1u, false},
        {"the largest 32-bit value", 0x7FFFFFFF, false},
        {"every bit set", 0xFFFFFFFF, false},
        {"negative", 0x80000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        put_be32(bytes, 1);
        put_be32(bytes, c.count);
        DB_FILE* out = db_fopen("count.sav", "wb");
        ASSERT_NE(out, nullptr);
        for (uint8_t byte : bytes) {
            db_fputc(byte, out);
        }
        db_fclose(out);
        partyMemberItemCount = 20005;
        DB_FILE* in = db_fopen("count.sav", "rb");
        int result = partyMemberLoad(in);
        db_fclose(in);
        if (!c.taken) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(partyMemberItemCount, 20005) << "a refused count was taken";
            continue;
        }
        ASSERT_EQ(result, 0);
        EXPECT_EQ(partyMemberItemCount, static_cast<int>(c.count));
        // Two map changes with two items carried: the numbers go on from the saved count, past the largest
        // starting again at the first, never running into the type.
        std::vector<Object*> items = {carried_item(obj_dude), carried_item(obj_dude)};
        for (int change = 0; change < 2; change++) {
            change_map();
            expect_own_scripts(items);
            EXPECT_GE(partyMemberItemCount, PARTY_ITEM_COUNT_FIRST);
            EXPECT_LE(partyMemberItemCount, PARTY_ITEM_COUNT_LAST);
        }
        while (obj_dude->inventory.length > 0) {
            Object* item = obj_dude->inventory.items[0].item;
            obj_dude->inventory.items[0] = obj_dude->inventory.items[--obj_dude->inventory.length];
            item->owner = nullptr;
            obj_erase_object(item, nullptr);
        }
    }
    EXPECT_EQ(FatalRecorder::boxes, std::vector<std::string>{});
    EXPECT_EQ(FatalRecorder::exits, std::vector<int>{});
}

// The new map's own item scripts were numbered without regard to the count: a carried item's script restored
// there passes over every identifier one of them holds, and theirs stay with their objects.
TEST_F(Party, ARestoredItemScriptTakesNoIdentifierTheNewMapsScriptsHold)
{
    Object* pouch = carried_item(obj_dude);
    ASSERT_EQ(partyMemberPrepLoad(), 0);
    ASSERT_EQ(partyMemberPrepItemSaveAll(), 0);
    scr_remove_all_force();
    std::vector<std::pair<Object*, int>> own;
    for (int serial : {PARTY_ITEM_COUNT_FIRST, PARTY_ITEM_COUNT_FIRST + 1}) {
        Object* object = nullptr;
        ASSERT_EQ(obj_new(&object, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), 0x0000050), 0);
        ASSERT_EQ(obj_move_to_tile(object, 20300 + serial - PARTY_ITEM_COUNT_FIRST, 0, nullptr), 0);
        int sid;
        ASSERT_EQ(scr_new(&sid, SCRIPT_TYPE_ITEM), 0);
        Script* script;
        ASSERT_EQ(scr_ptr(sid, &script), 0);
        script->sid = (SCRIPT_TYPE_ITEM << 24) | serial;
        script->owner = obj_handle(object);
        script->owner_id = object->id;
        object->sid = script->sid;
        own.emplace_back(object, script->sid);
    }

    ASSERT_EQ(partyMemberRecoverLoad(), 0);
    expect_own_scripts({pouch});
    EXPECT_EQ(pouch->sid, (SCRIPT_TYPE_ITEM << 24) | (PARTY_ITEM_COUNT_FIRST + 2));
    EXPECT_EQ(partyMemberItemCount, PARTY_ITEM_COUNT_FIRST + 3);
    for (const auto& [object, sid] : own) {
        Script* script;
        ASSERT_EQ(scr_ptr(sid, &script), 0);
        EXPECT_EQ(scr_owner(script), object);
        EXPECT_EQ(object->sid, sid);
    }
}

// A member's identifier is made from its prototype, and a map's script may hold it already: a critter joining on
// that map, or a member entering it, keeps an identifier of its own, and the map's script stays its owner's.
TEST_F(Party, AMemberTakesNoIdentifierAScriptOfTheMapHolds)
{
    constexpr int kFollowerSid = 0x4000000 | (18000 + 5);
    // A guard of the map whose stored script has the identifier the follower's would get.
    auto guard_holding = [this] {
        Object* guard = critter(0x1000001, 20400);
        script_for(guard, {});
        Script* script;
        EXPECT_EQ(scr_ptr(guard->sid, &script), 0);
        script->sid = kFollowerSid;
        guard->sid = kFollowerSid;
        return guard;
    };
    auto expect_apart = [](Object* follower, Object* guard) {
        EXPECT_NE(follower->sid, guard->sid);
        EXPECT_EQ(static_cast<unsigned>(follower->sid) >> 24, static_cast<unsigned>(SCRIPT_TYPE_CRITTER));
        for (Object* object : {follower, guard}) {
            Script* script;
            ASSERT_EQ(scr_ptr(object->sid, &script), 0);
            EXPECT_EQ(scr_owner(script), object);
            EXPECT_EQ(script->owner_id, object->id);
        }
    };
    {
        SCOPED_TRACE("joining");
        Object* guard = guard_holding();
        Object* follower = critter(0x1000005);
        script_for(follower, {});
        ASSERT_EQ(partyMemberAdd(follower), 0);
        expect_apart(follower, guard);
        // Entering a map where nobody holds it, the member takes its own identifier again.
        change_map();
        EXPECT_EQ(follower->sid, kFollowerSid);
        partyMemberClear();
        obj_erase_object(guard, nullptr);
    }
    {
        SCOPED_TRACE("entering the map");
        Object* follower = critter(0x1000005);
        script_for(follower, {});
        ASSERT_EQ(partyMemberAdd(follower), 0);
        ASSERT_EQ(follower->sid, kFollowerSid);
        ASSERT_EQ(partyMemberPrepLoad(), 0);
        ASSERT_EQ(partyMemberPrepItemSaveAll(), 0);
        scr_remove_all_force();
        Object* guard = guard_holding();
        ASSERT_EQ(partyMemberRecoverLoad(), 0);
        expect_apart(follower, guard);
    }
}

// A member or a carried item naming a script another object holds never takes it along: it goes on without one,
// logged, and the holder keeps its script, not marked to stay out of the map it belongs to.
TEST_F(Party, AScriptAnotherObjectHoldsIsNotCarriedOffByTheParty)
{
    FatalRecorder fatal;
    Object* guard = critter(0x1000001, 20400);
    script_for(guard, {7});
    const int guardSid = guard->sid;
    Object* follower = critter(0x1000005);
    ASSERT_EQ(partyMemberAdd(follower), 0);
    follower->sid = guardSid;
    Object* pouch = carried_item(obj_dude);
    pouch->sid = guardSid;

    DebugCapture log;
    ASSERT_EQ(partyMemberPrepLoad(), 0);
    ASSERT_EQ(partyMemberPrepItemSaveAll(), 0);
    Script* script;
    ASSERT_EQ(scr_ptr(guardSid, &script), 0) << "the guard's script went with the party";
    EXPECT_EQ(scr_owner(script), guard);
    EXPECT_EQ(script->flags & 0x18, 0);
    EXPECT_EQ(pouch->sid, -1);
    EXPECT_NE(log.text().find("\n  Error!: partyMemberPrepLoad: Can't find script!"), std::string::npos);
    EXPECT_NE(log.text().find("\n  Error!: partyMemberItemSave: Can't find script!"), std::string::npos);
    ASSERT_EQ(partyMemberRecoverLoad(), 0);
    ASSERT_EQ(scr_ptr(guardSid, &script), 0);
    EXPECT_EQ(scr_owner(script), guard);
    EXPECT_EQ(scr_count(SCRIPT_TYPE_CRITTER), 1) << "a copy of the guard's script came back";
    EXPECT_EQ(FatalRecorder::boxes, std::vector<std::string>{});
    EXPECT_EQ(FatalRecorder::exits, std::vector<int>{});
}

TEST_F(Party, CountingPlacingAndResting)
{
    Object* a = critter(0x1000001, 20300);
    Object* b = critter(0x1000002, 20400);
    ASSERT_EQ(partyMemberAdd(a), 0);
    ASSERT_EQ(partyMemberAdd(b), 0);
    b->flags |= OBJECT_HIDDEN;
    EXPECT_EQ(getPartyMemberCount(), 2);

    obj_move_to_tile(obj_dude, 20100, 0, nullptr);
    ASSERT_EQ(partyMemberSyncPosition(), 0);
    EXPECT_LE(obj_dist(a, obj_dude), 2);
    EXPECT_EQ(b->tile, 20400);

    for (Object* critter : {obj_dude, a, b}) {
        critter->data.critter.hp = 10;
    }
    EXPECT_EQ(partyMemberRestingHeal(2), 0);
    EXPECT_EQ(a->data.critter.hp, 10);
    EXPECT_EQ(partyMemberRestingHeal(8), 1);
    for (Object* critter : {obj_dude, a, b}) {
        EXPECT_EQ(critter->data.critter.hp, 10 + 2 * kHealingRate);
    }
}

TEST_F(Party, CopiesOfPartyCrittersLeftOnAMapAreErased)
{
    Object* member = critter(kSpecialPid, 20300);
    int sid = script_for(member, {});
    ASSERT_EQ(partyMemberAdd(member), 0);
    (void)sid;
    // A copy sharing the member's script identifier gives it up before it goes.
    Object* copy = critter(kSpecialPid, 20302);
    copy->sid = member->sid;
    // A scripted special critter nobody has taken along stays.
    Object* loner = critter(0x100004C, 20304);
    script_for(loner, {});
    // An unscripted one of no member is erased.
    Object* stray = critter(0x100007A, 20306);
    // An ordinary critter is never touched.
    Object* plain = critter(0x1000001, 20308);

    DebugCapture log;
    ASSERT_EQ(partyFixMultipleMembers(), 0);
    std::vector<Object*> left;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        left.push_back(object);
    }
    auto has = [&](Object* object) { return std::find(left.begin(), left.end(), object) != left.end(); };
    EXPECT_TRUE(has(member));
    EXPECT_TRUE(has(loner));
    EXPECT_TRUE(has(plain));
    EXPECT_EQ(std::count(left.begin(), left.end(), nullptr), 0);
    EXPECT_EQ(left.size(), 3u + (has(obj_dude) ? 1u : 0u));
    Script* script;
    ASSERT_EQ(scr_ptr(member->sid, &script), 0);
    EXPECT_EQ(scr_owner(script), member);
    EXPECT_NE(log.text().find("\nDestroying evil critter doppleganger!"), std::string::npos);
    EXPECT_NE(log.text().find("\nTotal Critter Count: 5\n\n"), std::string::npos);
    (void)copy;
    (void)stray;
}

} // namespace
