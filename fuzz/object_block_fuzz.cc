// Object blocks of maps and saves. The first byte chooses: bit 0 a saved copy (else a shipped map), bit 1
// the player's record of a save (else a map's object block), bit 2 with bit 1 a player put on the grid before
// the record is read (else where the last record left it), on the elevation bits 3 and 4 give (3 reads as 0);
// the rest is the block.
//
// The target reads the block on its own (object_trees.h) and decides what a load must refuse. The load must
// refuse exactly that; otherwise every object on the grid holds every field its record gives (the common
// words, the inventory counts and slots at any depth, and the kind's own words: a critter's combat and
// health words, a weapon's rounds and ammunition, a quantity, scenery words, an exit grid's destination),
// with the load's fix-ups. What the engine then writes is read here again and must hold what the world holds,
// and loads back to the same world. The player's record must put the player at the tile, elevation and
// rotation it holds, or leave the player where it stood when refused; written again it must read back the same
// but for what that load's move does: a player on the grid comes to its tile's middle, and its items come to
// its elevation (which a refused move leaves apart from the record's).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "object_trees.h"
#include "plib/db/db.h"
#include "support/object_world.h"
#include "support/proto_double.h"
#include "support/scratch.h"

using namespace drovane;
using namespace fuzz_objects;

namespace {

test::ObjectWorld* world = nullptr;
Know know;

void fail(const char* what)
{
    std::fprintf(stderr, "object_block_fuzz: %s\n", what);
    std::abort();
}

bool is_fixture(const Object* o)
{
    return o == obj_dude || o == obj_egg;
}

// The grid's objects that a load put there, in the order the writer walks them (tile, then list order).
std::vector<const Object*> grid_objects(bool lasting_only)
{
    std::vector<const Object*> out;
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
        if (!is_fixture(o) && (!lasting_only || (o->flags & TEMPORARY) == 0))
            out.push_back(o);
    }
    return out;
}

std::vector<std::vector<int>> flats(const std::vector<const Object*>& objects, bool reread = false)
{
    std::vector<std::vector<int>> out;
    for (const Object* o : objects)
        out.push_back(flat(o, know, reread));
    return out;
}

// Whether a loaded tree can be written: an inventory never holds a temporary object.
bool writable(const Tree& t)
{
    for (const Tree& item : t.items) {
        if ((item.w[FLAGS] & TEMPORARY) != 0 || !writable(item))
            return false;
    }
    return true;
}

std::vector<uint8_t> written(int (*save)(DB_FILE*), bool must_write)
{
    DB_FILE* out = db_fopen("out.dat", "wb");
    if (out == nullptr)
        fail("the output could not be opened");
    int rc = save(out);
    db_fclose(out);
    if (rc != 0) {
        if (must_write)
            fail("a loaded block did not write");
        return {};
    }
    std::vector<uint8_t> bytes;
    if (!db_read_file("out.dat", &bytes))
        fail("the written block could not be read");
    return bytes;
}

int load_written(int (*load)(DB_FILE*))
{
    DB_FILE* in = db_fopen("out.dat", "rb");
    if (in == nullptr)
        fail("the written block could not be opened");
    int rc = load(in);
    db_fclose(in);
    return rc;
}

// Non-critters that cannot be removed would outlive the input.
void empty_world()
{
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
        if (!is_fixture(o))
            o->flags &= ~static_cast<unsigned>(NO_REMOVE);
    }
    obj_remove_all();
}

void check_block(const uint8_t* data, size_t size, int rc)
{
    Bytes in{data, size};
    std::vector<Tree> want[3];
    bool whole = load_block(in, want, know);
    if (whole != (rc == 0))
        fail(whole ? "a whole block was refused" : "a block that must be refused loaded");
    if (!whole)
        return;

    // Objects off the grid (tile -1) are kept apart and never written.
    std::vector<std::vector<int>> expected;
    bool must_write = true;
    for (const auto& elevation : want) {
        for (const Tree& t : elevation) {
            must_write = must_write && writable(t);
            if (t.w[TILE] != -1)
                expected.push_back(flat(t));
        }
    }
    std::vector<const Object*> loaded = grid_objects(false);
    std::vector<std::vector<int>> got = flats(loaded);
    if (got.size() != expected.size())
        fail("the grid holds another number of objects than the block");
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    for (size_t i = 0; i < got.size(); i++)
        expect_same("an object differs from its record", expected[i], got[i]);

    // The writer's block, read here: each elevation's lasting objects in the grid's order.
    std::vector<uint8_t> bytes = written(obj_save, must_write);
    if (bytes.empty())
        return;
    std::vector<const Object*> lasting = grid_objects(true);
    std::vector<std::vector<int>> before = flats(lasting, true);
    Bytes back{bytes.data(), bytes.size()};
    int total;
    if (!back.word(total))
        fail("the written block has no total");
    int sum = 0;
    for (int e = 0; e < 3; e++) {
        int count;
        if (!back.word(count))
            fail("the written block has no count");
        std::vector<std::vector<int>> here;
        for (const Object* o : lasting) {
            if (o->elevation == e)
                here.push_back(flat(o, know));
        }
        if (count != static_cast<int>(here.size()))
            fail("the written count differs from the elevation's objects");
        for (int k = 0; k < count; k++) {
            Tree t;
            if (!read_written_tree(back, t, know))
                fail("a written tree ends early");
            expect_same("a written object differs from the world's", here[static_cast<size_t>(k)], flat(t));
        }
        sum += count;
    }
    if (total != sum || back.left() != 0)
        fail("the written total or length is wrong");

    // The written block loads back to the same objects, as a saved copy does.
    empty_world();
    map_data.flags = MAP_SAVED_COPY;
    if (load_written(obj_load) != 0)
        fail("the written block did not load");
    std::vector<std::vector<int>> again = flats(grid_objects(true));
    if (again.size() != before.size())
        fail("the written block loads another number of objects");
    for (size_t i = 0; i < again.size(); i++)
        expect_same("an object loaded back differs", before[i], again[i]);
}

int dude_word(int word)
{
    return flat(obj_dude, know)[static_cast<size_t>(word)];
}

struct Place {
    int tile;
    int elevation;
    int rotation;
};

Place place_of(const Object* o)
{
    return {o->tile, o->elevation, o->rotation};
}

// Where bit 2 of the first byte puts the player before its record is read.
constexpr int FIRST_TILE = 20100;

void check_dude(const uint8_t* data, size_t size, int rc, const Place& was, const std::vector<int>& dude_before)
{
    Bytes in{data, size};
    Tree t;
    int tree = load_tree(in, t, -1, 0, know);
    int center = 0;
    bool has_center = tree == 0 && in.word(center);
    if ((tree == 0 && has_center) != (rc == 0))
        fail(rc == 0 ? "a player's record that must be refused loaded" : "a whole player's record was refused");
    Place now = place_of(obj_dude);
    if (tree != 0) {
        if (now.tile != was.tile || now.elevation != was.elevation || now.rotation != was.rotation)
            fail("a refused player's record moved the player");
        expect_same("a refused player's record changed the player", dude_before, flat(obj_dude, know));
        return;
    }

    // The player keeps its identity and stays temporary; the record gives the rest. A tile off the grid is no
    // place to move to: the player stays where it stood.
    Tree want = t;
    want.w[ID] = dude_before[ID];
    want.w[FLAGS] |= TEMPORARY | NO_REMOVE;
    // Its light is spread where it stood and again where it goes.
    if (was.tile >= 0 || t.w[TILE] >= 0) {
        Tree lit = want;
        lit.w[TILE] = 0;
        limit_light(lit);
        want.w[LIGHT_DISTANCE] = lit.w[LIGHT_DISTANCE];
        want.w[LIGHT_INTENSITY] = lit.w[LIGHT_INTENSITY];
    }
    if (t.w[TILE] >= 0) {
        want.w[X] = 0;
        want.w[Y] = 0;
    } else {
        want.w[TILE] = was.tile;
        want.w[ELEVATION] = was.elevation;
    }
    if (now.tile != want.w[TILE] || now.elevation != want.w[ELEVATION] || now.rotation != want.w[ROTATION])
        fail("the player is not where its record puts it");
    // A player moved to another elevation stands up there: its art, frame and offsets are the standing ones.
    if (t.w[TILE] >= 0 && t.w[ELEVATION] != was.elevation) {
        for (int word : {FID, FRAME, X, Y, SX, SY})
            want.w[word] = dude_word(word);
    }
    std::vector<int> expected = flat(want);
    std::vector<int> got = flat(obj_dude, know);
    // The attacker is looked up among the critters of the elevation: the number read, or none when no critter
    // there has it.
    constexpr size_t WHO = RECORD_WORDS + 3 + 6;
    if (know.kind(t.w[PID]) == Kind::Critter && got.size() > WHO && got[WHO] == -1)
        expected[WHO] = -1;
    expect_same("the player differs from its record", expected, got);
    for (int i = 0; i < obj_dude->inventory.length; i++) {
        if (obj_dude->inventory.items[i].item->owner != obj_dude)
            fail("an item of the player's record is not the player's");
    }

    // Written, the record holds the player as it is, without its temporary flag and script.
    std::vector<uint8_t> bytes = written(obj_save_dude, writable(t));
    if (bytes.empty())
        return;
    Bytes back{bytes.data(), bytes.size()};
    Tree saved;
    int saved_center = 0;
    if (!read_written_tree(back, saved, know) || !back.word(saved_center) || back.left() != 0)
        fail("the written player's record is not whole");
    std::vector<int> now_flat = flat(obj_dude, know);
    // Read back, the record moves the player to the tile it holds, which puts it in the tile's middle; a
    // player off the grid cannot move and keeps the record's offsets.
    std::vector<int> reread = flat(obj_dude, know, true);
    if (obj_dude->tile >= 0) {
        reread[X] = 0;
        reread[Y] = 0;
    }
    std::vector<int> want_saved = now_flat;
    want_saved[FLAGS] &= ~TEMPORARY;
    want_saved[SID] = -1;
    expect_same("the written player differs", want_saved, flat(saved));
    if (saved_center != tile_center_tile)
        fail("the written centre tile is not the view's");
    // A game reads the player's record after the map of its save, a saved copy: a shipped map's art fix-up,
    // which an exit grid's record takes once, is not made again.
    map_data.flags = MAP_SAVED_COPY;
    if (load_written(obj_load_dude) != 0)
        fail("the written player's record did not load");
    expect_same("the player loaded back differs", reread, flat(obj_dude, know));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = new test::ObjectWorld();
    if (!world->open())
        fail("the world did not open");
    int item = art_id(OBJ_TYPE_ITEM, test::WORLD_ITEM_ROCK, 0, 0, 0);
    test::protos().add(0x1000002, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0));
    for (int type = 0; type <= 6; type++) {
        Proto* proto = test::protos().add(type + 1, item);
        proto->item.data.type = type;
        proto->item.data.weapon.ammoCapacity = 10;
        proto->item.data.misc.charges = 5;
    }
    for (int subtype = 0; subtype <= 5; subtype++) {
        test::protos().add(0x2000001 + subtype, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0))->scenery.data.type = subtype;
    }
    // What the prototypes say, as set above (the item data's words share their places).
    for (const auto& [pid, proto] : test::protos().records) {
        if (pid_type(pid) == OBJ_TYPE_ITEM)
            know.itemTypes[pid] = proto->item.data.type;
        else if (pid_type(pid) == OBJ_TYPE_SCENERY)
            know.sceneryTypes[pid] = proto->scenery.data.type;
    }
    const Proto* weapon = test::protos().records.at(ITEM_TYPE_WEAPON + 1).get();
    know.weaponCapacity = weapon->item.data.weapon.ammoCapacity;
    know.weaponAmmoPid = weapon->item.data.weapon.ammoTypePid;
    know.miscCharges = test::protos().records.at(ITEM_TYPE_MISC + 1)->item.data.misc.charges;
    know.artValid = [](int fid) { return art_fid_valid(fid) != 0; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    bool saved_copy = (data[0] & 1) != 0;
    map_data.flags = saved_copy ? MAP_SAVED_COPY : 0;
    know.savedCopy = saved_copy;
    test::write_file(world->master.dir.join("patch/block.dat"), std::vector<uint8_t>(data + 1, data + size));
    DB_FILE* in = db_fopen("block.dat", "rb");
    if (in == nullptr)
        return 0;
    if ((data[0] & 2) != 0) {
        // The player stands where the last record put it; this puts it on the grid first, so that one input
        // shows what a record does to a player there even when the process has loaded no record before.
        if ((data[0] & 4) != 0 && obj_move_to_tile(obj_dude, FIRST_TILE, ((data[0] >> 3) & 3) % 3, nullptr) != 0)
            fail("the player could not be put on the grid");
        Place was = place_of(obj_dude);
        std::vector<int> before = flat(obj_dude, know);
        int rc = obj_load_dude(in);
        db_fclose(in);
        check_dude(data + 1, size - 1, rc, was, before);
    } else {
        int rc = obj_load(in);
        db_fclose(in);
        check_block(data + 1, size - 1, rc);
    }
    empty_world();
    return 0;
}
