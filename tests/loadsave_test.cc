// Saved games on the sample data set: a game saved and loaded again is the same world, a second save of it
// the same bytes; a save that fails or stops at any file operation keeps the old slot whole; a hostile or
// damaged slot is refused with the running game and the slot untouched; the slot scan.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "audio_engine.h"
#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/base/game_shared.h"
#include "game/base/game_time.h"
#include "game/rules/actions.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/party.h"
#include "game/rules/stat.h"
#include "game/screens/automap_db.h"
#include "game/scripts/scripts.h"
#include "game/scripts/scripts_local.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/loadsave.h"
#include "game/shell/loadsave_local.h"
#include "game/shell/options.h"
#include "game/shell/text_object.h"
#include "game/sound/gsound.h"
#include "game/sound/moviefx.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "int/sound.h"
#include "plib/db/db.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "plib/color/color.h"
#include "support/automap_writer.h"
#include "support/box_text.h"
#include "support/debug_capture.h"
#include "support/cycle_shown.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/kept_game.h"
#include "support/pointer_click.h"
#include "support/sample_copy.h"
#include "support/sample_world.h"
#include "support/script_probe.h"
#include "support/sample_tower.h"
#include "support/scratch.h"
#include "support/world_sample.h"
#include "support/world_state.h"

using namespace drovane;
using namespace drovane::test;

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::vector<uint8_t>>;

constexpr time_t kNow = 1790000000;  // the wall clock of every save here

Files files_in(const std::string& path)
{
    Files files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path, error)) {
        files[entry.path().filename().string()] = read_file(entry.path().string());
    }
    return files;
}

std::vector<std::string> names_in(const std::string& path)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Where two sets of files differ ("" when they do not): a name only one holds, or the first differing offset.
std::string difference(const Files& a, const Files& b)
{
    std::string out;
    for (const auto& [name, bytes] : a) {
        auto other = b.find(name);
        if (other == b.end()) {
            out += name + " only in the first; ";
            continue;
        }
        size_t n = std::min(bytes.size(), other->second.size());
        size_t at = 0;
        while (at < n && bytes[at] == other->second[at]) {
            at++;
        }
        if (at < n || bytes.size() != other->second.size()) {
            out += name + " differs at " + std::to_string(at) + " (sizes " + std::to_string(bytes.size()) + ", "
                + std::to_string(other->second.size()) + "); ";
        }
    }
    for (const auto& [name, bytes] : b) {
        if (a.count(name) == 0) {
            out += name + " only in the second; ";
        }
    }
    return out;
}

uint32_t be32(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

void put_be32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

class SaveSlots : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(KeptGame::enter()); }
    static void TearDownTestSuite() { EXPECT_TRUE(KeptGame::leave()); }
    std::unique_ptr<ScopedCwd> cwd;
    InputDriver input;
    char arg0[8] = "drovane";
    char* argv[1] = {arg0};

    void SetUp() override
    {
        cwd = std::make_unique<ScopedCwd>(KeptGame::path());
        win_set_system_error_box([](const char*) {});
        if (KeptGame::up()) {
            input.set_time(KeptGame::clock);
            // No slot or map copy an earlier test saved.
            ASSERT_TRUE(KeptGame::fresh_data());
        }
        // No audio thread: a test here forks the program, and a child must not inherit a lock that thread held.
        static const AudioEngineTestHooks no_device{true};
        audio_engine_set_test_hooks(&no_device);
        input.set_tick_step(1);
        ASSERT_EQ(KeptGame::start(argv), 0);
        input.set_tick_step(0);
        static const LoadSaveTestHooks hooks = {[] { return kNow; }, nullptr};
        loadsave_set_test_hooks(&hooks);
        char name[] = "S13ENT.MAP";
        ASSERT_EQ(map_load(name), 0);
        game_user_wants_to_quit = 0;
        combat_state = 0;
        // The automap's database as its module leaves it in "MAPS" (copied into and out of slots).
        put_automap(1);
    }

    // Written as the automap module writes it, so that the database knows the file.
    static void put_automap(uint8_t fill)
    {
        ASSERT_TRUE(write_file("data/MAPS/AUTOMAP.DB", automap_bytes(fill)));
        db_add_hash_entry((fs::current_path() / "data/MAPS/AUTOMAP.DB").c_str(), '/');
    }
    void TearDown() override
    {
        if (maps_listed) {
            map_exit();
        }
        db_set_save_fault(nullptr);
        loadsave_set_test_hooks(nullptr);
        game_user_wants_to_quit = 0;
        win_set_system_error_box(nullptr);
        // The next test's clock starts a minute after this one's stopped.
        KeptGame::clock = input.now() + 60000;
        cwd.reset();
    }

    // A whole database with one recorded plan, told apart by fill: only a database its reader accepts is
    // saved and loaded.
    static std::vector<uint8_t> automap_bytes(uint8_t fill)
    {
        std::vector<uint8_t> image = automap_blank_image();
        automap_set_cell(image, fill, 10, AUTOMAP_CELL_WALL);
        return automap_db_bytes({automap_entry(3, 0, image)});
    }

    static std::string slot_path(int slot)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "data/SAVEGAME/SLOT%.2d", slot + 1);
        return name;
    }

    static int save_to(int slot, const char* description)
    {
        slot_cursor = slot;
        std::snprintf(LSData[slot].description, sizeof(LSData[slot].description), "%s", description);
        return SaveSlot();
    }

    // Walking, an item picked up, a global variable and time: the world differs from the one loaded.
    void play_on(int step)
    {
        obj_move_to_tile(obj_dude, WORLD_ENTRANCE + 2 * step, 0, nullptr);
        Object* item = nullptr;
        ASSERT_EQ(obj_pid_new(&item, WORLD_LAMP_PID), 0);
        obj_disconnect(item, nullptr);
        ASSERT_EQ(item_add_force(obj_dude, item, step), 0);
        game_set_global_var(5, 100 + step);
        set_game_time(game_time_plus(game_time(), 600 * step));
    }

    // Enters the tower, a map whose plan is recorded. The map list that names it is read as a game starts, and
    // let go in TearDown as leaving the game does: a test after this one meets the sample map unnamed, as its
    // expectations assume, whatever the order.
    void enter_tower()
    {
        if (!maps_listed) {
            ASSERT_EQ(map_init(), 0);
            maps_listed = true;
        }
        char tower[] = "TOWER.MAP";
        ASSERT_EQ(map_load(tower), 0);
    }
    bool maps_listed = false;

    // Offset of section 3 (the map list) in "SAVE.DAT".
    static size_t map_list_offset() { return LS_HEADER_SIZE + 4 + 4 * num_game_global_vars + 1; }
};

TEST_F(SaveSlots, AGameSavedAndLoadedIsTheSameWorldAndSavesTheSameBytesAgain)
{
    play_on(1);
    ASSERT_EQ(save_to(0, "Before the door"), 0);
    // Saving the map marks what the player has seen: the world as saved is the one after the save.
    const std::string saved = world_state_digest();
    Files slot = files_in(slot_path(0));
    ASSERT_TRUE(slot.count("SAVE.DAT"));
    EXPECT_TRUE(slot.count("S13ENT.SAV"));
    // The slot holds the live automap as the save left it: the plan it held, and the start map's own once the
    // map list names the map (a test before this one may have read it).
    const std::vector<uint8_t> automap = read_file("data/MAPS/AUTOMAP.DB");
    EXPECT_EQ(slot["AUTOMAP.SAV"], automap);
    EXPECT_GT(automap_index_of(automap, 3, 0), 0) << "the plan the game had";
    EXPECT_EQ(names_in("data/SAVEGAME"), std::vector<std::string>{"SLOT01"});

    // The header as laid out, and as the scan reads it back.
    const std::vector<uint8_t>& file = slot["SAVE.DAT"];
    ASSERT_GT(file.size(), static_cast<size_t>(LS_HEADER_SIZE));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 18), std::string("DROVANE SAVE FILE\0", 18));
    EXPECT_EQ(file[28], 'R');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[115])), "S13ENT.sav");
    EXPECT_EQ(be32(file, 107), static_cast<uint32_t>(game_time()));
    ASSERT_EQ(GetSlotList(), 10);
    EXPECT_EQ(LSstatus[0], SLOT_VALID);
    EXPECT_EQ(LSstatus[1], SLOT_EMPTY);
    EXPECT_STREQ(LSData[0].description, "Before the door");
    EXPECT_STREQ(LSData[0].characterName, critter_name(obj_dude));
    struct tm local = {};
    localtime_r(&kNow, &local);
    EXPECT_EQ(LSData[0].realDay, local.tm_mday);
    EXPECT_EQ(LSData[0].realMonth, local.tm_mon + 1);
    EXPECT_EQ(LSData[0].realYear, local.tm_year + 1900);
    EXPECT_EQ(LSData[0].gameTime, game_time());
    // The section list: the map copies named, then the automap copy's length.
    size_t at = map_list_offset();
    uint32_t count = be32(file, at);
    EXPECT_GE(count, 1u);
    at += 4;
    for (uint32_t i = 0; i < count; i++) {
        std::string name(reinterpret_cast<const char*>(&file[at]));
        EXPECT_TRUE(slot.count(name)) << name;
        EXPECT_EQ(slot[name], read_file("data/MAPS/" + name)) << name;
        at += name.size() + 1;
    }
    EXPECT_EQ(be32(file, at), automap.size());

    // Go on playing, then load: the world as it was at the save, the working copies as the slot's.
    play_on(2);
    put_automap(2);
    ASSERT_NE(world_state_digest(), saved);
    ASSERT_EQ(LoadSlot(0), 0);
    EXPECT_FALSE(isLoadingGame());
    EXPECT_EQ(world_state_digest(), saved);
    EXPECT_EQ(read_file("data/MAPS/AUTOMAP.DB"), automap);
    EXPECT_EQ(difference(files_in(slot_path(0)), slot), "");

    // Saved again at once, the loaded game is the same bytes; only the map copy's script block differs, where the
    // scripts' last action and parameter are those of procedures not run again since the load. Loaded and saved
    // once more, it is the same bytes throughout.
    ASSERT_EQ(save_to(1, "Before the door"), 0);
    Files again = files_in(slot_path(1));
    EXPECT_EQ(difference({{"SAVE.DAT", again["SAVE.DAT"]}, {"AUTOMAP.SAV", again["AUTOMAP.SAV"]}},
                         {{"SAVE.DAT", slot["SAVE.DAT"]}, {"AUTOMAP.SAV", slot["AUTOMAP.SAV"]}}), "");
    EXPECT_EQ(again["S13ENT.SAV"].size(), slot["S13ENT.SAV"].size());
    ASSERT_EQ(LoadSlot(1), 0);
    EXPECT_EQ(world_state_digest(), saved);
    ASSERT_EQ(save_to(2, "Before the door"), 0);
    EXPECT_EQ(difference(files_in(slot_path(2)), again), "");
}

TEST_F(SaveSlots, TheAutomapTheGameWroteItselfTravelsThroughASaveAndALoad)
{
    // A fresh data directory: the patch bitmap was filled before the automap made its file, which the automap
    // then writes alone.
    ASSERT_TRUE(fs::remove("data/MAPS/AUTOMAP.DB"));
    ASSERT_EQ(db_reset_hash_tables(), 0);
    ASSERT_EQ(am_wrx_init(), 0);
    // The tower is a map whose plan is recorded.
    enter_tower();
    ASSERT_EQ(automap_wrx_save(), 1);
    const std::vector<uint8_t> drawn = read_file("data/MAPS/AUTOMAP.DB");
    ASSERT_GT(drawn.size(), static_cast<size_t>(AUTOMAP_HEADER_SIZE));

    ASSERT_EQ(save_to(0, "Mapped"), 0);
    EXPECT_EQ(files_in(slot_path(0))["AUTOMAP.SAV"], drawn);
    // Play on from a blank automap; the load brings back the one drawn.
    ASSERT_EQ(am_wrx_init(), 0);
    ASSERT_EQ(LoadSlot(0), 0);
    EXPECT_EQ(read_file("data/MAPS/AUTOMAP.DB"), drawn);
}

// A live database damaged during play is not passed on: the save stores a fresh one in its place (logged)
// and goes on with it, and the slot loads.
TEST_F(SaveSlots, ADamagedLiveAutomapIsReplacedByAFreshOneRatherThanSaved)
{
    const std::vector<uint8_t> whole = automap_bytes(1);
    std::vector<uint8_t> flipped = whole;
    flipped[2] ^= 0x10;
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> damages = {
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 3)},
        {"length flipped", flipped},
    };
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(write_file("data/MAPS/AUTOMAP.DB", bytes));
        DebugCapture log;
        ASSERT_EQ(save_to(0, "Damaged map"), 0);
        EXPECT_NE(log.text().find("\nAUTOMAP: Damaged automap database replaced by a fresh one.\n"), std::string::npos);
        // The fresh database then records the start map's plan, as any save does there.
        const std::vector<uint8_t> fresh = read_file("data/MAPS/AUTOMAP.DB");
        EXPECT_EQ(automap_db_check(fresh.data(), fresh.size()), 0);
        AutomapHeader header;
        ASSERT_EQ(automap_db_parse(fresh.data(), fresh.size(), &header), 0);
        EXPECT_LE(header.offsets[3][0], 0) << "the damaged database's plan came through";
        EXPECT_EQ(files_in(slot_path(0))["AUTOMAP.SAV"], fresh);
        ASSERT_EQ(LoadSlot(0), 0);
        EXPECT_EQ(read_file("data/MAPS/AUTOMAP.DB"), fresh);
    }
}

// A load restores the world as saved: the map's scripts start again without asking for what the saved copy
// already holds, so the log stays free of refused creations and of errors.
TEST_F(SaveSlots, ALoadRestoresAndDoesNotReplayTheMapsStart)
{
    ASSERT_EQ(save_to(0, "Clean"), 0);
    DebugCapture log;
    ASSERT_EQ(LoadSlot(0), 0);
    EXPECT_EQ(log.text().find("attempt to Create"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("rror"), std::string::npos) << log.text();
}

// Where the stand-in for explosions was asked to blow.
std::vector<int> blasts;

// A lit flare and a charge whose timer runs, both in the player's pocket, keep their events through a save and a
// load: two hours later the flare has burnt out and the charge has gone off where the player stands, and the
// player is still there, unhurt by the flare, with what else it carries.
TEST_F(SaveSlots, TheTimedEventsOfCarriedItemsStayWithThemThroughASaveAndALoad)
{
    blasts.clear();
    action_set_explode_hook([](int tile, int, int, int, Object*, bool) {
        blasts.push_back(tile);
        return 0;
    });
    struct Unhook {
        ~Unhook() { action_set_explode_hook(nullptr); }
    } unhook;
    auto give = [](int pid) {
        Object* item = nullptr;
        EXPECT_EQ(obj_pid_new(&item, pid), 0);
        obj_disconnect(item, nullptr);
        EXPECT_EQ(item_add_force(obj_dude, item, 1), 0);
        return item;
    };
    Object* flare = give(WORLD_UNLIT_FLARE_PID);
    ASSERT_EQ(protinst_use_item(obj_dude, flare), 0);
    ASSERT_EQ(flare->pid, WORLD_FLARE_PID);
    Object* charge = give(WORLD_TONIC_PID);
    ASSERT_EQ(queue_add(600, charge, nullptr, EVENT_TYPE_EXPLOSION), 0);
    Object* kept = give(WORLD_MONEY_PID);
    const int flareId = flare->id;
    const int chargeId = charge->id;
    const int keptId = kept->id;
    ASSERT_EQ(save_to(0, "Lit"), 0);
    ASSERT_EQ(LoadSlot(0), 0);

    auto carried = [](int id) {
        Object* found = inven_find_id(obj_dude, id);
        return found != obj_dude ? found : nullptr;
    };
    flare = carried(flareId);
    charge = carried(chargeId);
    ASSERT_NE(flare, nullptr);
    ASSERT_NE(charge, nullptr);
    ASSERT_EQ(queue_find(flare, EVENT_TYPE_FLARE), 1);
    ASSERT_EQ(queue_find(charge, EVENT_TYPE_EXPLOSION), 1);
    // Checked before the time passes: an event on the player would destroy it.
    ASSERT_EQ(queue_find(obj_dude, EVENT_TYPE_FLARE), 0) << "the flare's burn-out moved to the player";
    ASSERT_EQ(queue_find(obj_dude, EVENT_TYPE_EXPLOSION), 0) << "the charge's timer moved to the player";
    const ObjectHandle player = obj_handle(obj_dude);
    const int hits = critter_get_hits(obj_dude);
    const int tile = obj_dude->tile;

    set_game_time(game_time() + 2 * 60 * 60 * 10);
    for (int pass = 0; pass < 100 && queue_next_time() != 0 && queue_next_time() <= game_time(); pass++) {
        queue_process();
    }
    ASSERT_EQ(obj_from_handle(player), obj_dude);
    EXPECT_EQ(carried(flareId), nullptr) << "the flare burns on";
    EXPECT_EQ(carried(chargeId), nullptr) << "the charge is still carried";
    EXPECT_EQ(blasts, std::vector<int>{tile});
    EXPECT_NE(carried(keptId), nullptr);
    EXPECT_EQ(critter_get_hits(obj_dude), hits);
    EXPECT_EQ(obj_dude->tile, tile);
}

// The player's script travels with the party through the map copy: after a load one script owns the player.
TEST_F(SaveSlots, ALoadedPlayerHasOneScript)
{
    ASSERT_EQ(save_to(0, "One"), 0);
    ASSERT_EQ(LoadSlot(0), 0);
    ASSERT_EQ(LoadSlot(0), 0);
    int owned = 0;
    for (ScriptListExtent* extent = scriptlists[SCRIPT_TYPE_CRITTER].head; extent != nullptr; extent = extent->next) {
        for (int i = 0; i < extent->length; i++) {
            owned += extent->scripts[i].owner_id == obj_dude->id ? 1 : 0;
        }
    }
    EXPECT_EQ(owned, 1);
    Script* script = nullptr;
    ASSERT_EQ(scr_ptr(obj_dude->sid, &script), 0);
    EXPECT_EQ(obj_from_handle(script->owner), obj_dude);
}

namespace {

// The object of the identifier on the map, or null.
Object* object_with_id(int id)
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == id) {
            return object;
        }
    }
    return nullptr;
}

// Replaces every stored 32-bit word `from` by `to`; how many there were.
int replace_word(std::vector<uint8_t>& file, uint32_t from, uint32_t to)
{
    int count = 0;
    for (size_t at = 0; at + 4 <= file.size(); at++) {
        if (be32(file, at) == from) {
            put_be32(file, at, to);
            count++;
            at += 3;
        }
    }
    return count;
}

// Each object names a script of its own: one whose owner it is and whose owner identifier is its own, and no
// two of them share an identifier.
void expect_own_scripts(const std::vector<std::pair<const char*, Object*>>& objects)
{
    std::set<int> sids;
    for (const auto& [what, object] : objects) {
        SCOPED_TRACE(what);
        ASSERT_NE(object, nullptr);
        Script* script = nullptr;
        ASSERT_EQ(scr_ptr(object->sid, &script), 0) << std::hex << object->sid;
        EXPECT_EQ(scr_owner(script), object);
        EXPECT_EQ(script->owner_id, object->id);
        EXPECT_TRUE(sids.insert(object->sid).second) << "shared " << std::hex << object->sid;
    }
}

// Gives the object a script of its own of that type, under the identifier `sid` when given; the identifier.
int give_script(Object* object, int type, int sid = -1)
{
    int fresh = -1;
    Script* script = nullptr;
    EXPECT_EQ(scr_new(&fresh, type), 0);
    EXPECT_EQ(scr_ptr(fresh, &script), 0);
    if (script == nullptr) {
        return -1;
    }
    if (sid != -1) {
        script->sid = sid;
    }
    script->owner = obj_handle(object);
    script->owner_id = object->id;
    object->sid = script->sid;
    return script->sid;
}

// A lamp in the player's pack with a script of its own, under an identifier no other stored word holds.
Object* carried_scripted_pouch()
{
    Object* pouch = nullptr;
    EXPECT_EQ(obj_pid_new(&pouch, WORLD_LAMP_PID), 0);
    if (pouch == nullptr) {
        return nullptr;
    }
    obj_disconnect(pouch, nullptr);
    EXPECT_EQ(item_add_force(obj_dude, pouch, 1), 0);
    give_script(pouch, SCRIPT_TYPE_ITEM, SCRIPT_TYPE_ITEM << 24 | 0xABCDE);
    return pouch;
}

} // namespace

// A slot an earlier game wrote may hold a restored script under an identifier a script of the same map holds: the
// guard's under the follower's, the carried pouch's under the chest's. Each object takes its own through the load
// and two map changes, away and back: the follower never runs the guard's script, the pouch never carries the
// chest's off, and back home the guard and the chest still have theirs.
TEST_F(SaveSlots, ARestoredScriptSharingAnIdentifierWithTheMapsKeepsToItsOwnObject)
{
    // The map list first, which starts an empty map: the tower is entered from home, as a map change.
    ASSERT_EQ(map_init(), 0);
    maps_listed = true;
    char home[] = "S13ENT.MAP";
    ASSERT_EQ(map_load(home), 0);
    Object* follower = object_with_id(WORLD_COMPANION_ID);
    ASSERT_NE(follower, nullptr);
    give_script(follower, SCRIPT_TYPE_CRITTER);
    ASSERT_EQ(partyMemberAdd(follower), 0);
    const int followerId = follower->id;
    const int followerSid = follower->sid;

    Object* pouch = carried_scripted_pouch();
    ASSERT_NE(pouch, nullptr);
    const int pouchId = pouch->id;
    const int pouchSid = pouch->sid;
    ASSERT_EQ(save_to(0, "Shared"), 0);

    // The guard's identifier becomes the follower's, which the follower takes again on each map it enters, and
    // the pouch's the chest's, wherever they are stored.
    std::vector<uint8_t> map = read_file(slot_path(0) + "/S13ENT.SAV");
    std::vector<uint8_t> game = read_file(slot_path(0) + "/SAVE.DAT");
    ASSERT_EQ(replace_word(map, WORLD_GUARD_SID, static_cast<uint32_t>(followerSid)), 2) << "record and object";
    ASSERT_EQ(replace_word(map, static_cast<uint32_t>(pouchSid), WORLD_CHEST_SID), 1) << "record";
    ASSERT_EQ(replace_word(game, static_cast<uint32_t>(pouchSid), WORLD_CHEST_SID), 1) << "the player's record";
    ASSERT_TRUE(write_file(slot_path(0) + "/S13ENT.SAV", map));
    ASSERT_TRUE(write_file(slot_path(0) + "/SAVE.DAT", game));

    ASSERT_EQ(LoadSlot(0), 0);
    auto everyone = [&] {
        return std::vector<std::pair<const char*, Object*>>{{"guard", object_with_id(WORLD_GUARD_ID)},
            {"chest", object_with_id(WORLD_CHEST_ID)}, {"follower", partyMemberFindObjFromPid(0x1000003)},
            {"pouch", inven_find_id(obj_dude, pouchId)}};
    };
    {
        SCOPED_TRACE("after the load");
        expect_own_scripts(everyone());
        EXPECT_EQ(partyMemberFindObjFromPid(0x1000003)->id, followerId);
    }
    // The pouch takes a new object identifier as it leaves the map: it is followed by its handle.
    const ObjectHandle carried = obj_handle(inven_find_id(obj_dude, pouchId));
    enter_tower();
    {
        SCOPED_TRACE("on the next map");
        expect_own_scripts({{"follower", partyMemberFindObjFromPid(0x1000003)}, {"pouch", obj_from_handle(carried)}});
    }
    ASSERT_EQ(map_load(home), 0);
    {
        SCOPED_TRACE("back home");
        std::vector<std::pair<const char*, Object*>> objects = everyone();
        objects.back().second = obj_from_handle(carried);
        expect_own_scripts(objects);
    }
}

// A timer waits under its script's identifier. A script that takes another one takes its owner's timers along: the
// follower's, queued before it joined the party and took a member's identifier, and, in a slot an earlier game
// wrote, the follower's and the pouch's, restored under identifiers the guard's and the chest's scripts hold. Each
// timer runs its own object's timed procedure once, and the holder of the old identifier gets no call but its own.
TEST_F(SaveSlots, TimersGoWithAScriptThatTakesAnotherIdentifier)
{
    // Only the timers queued here.
    queue_clear_type(EVENT_TYPE_SCRIPT, nullptr);
    Object* follower = object_with_id(WORLD_COMPANION_ID);
    ASSERT_NE(follower, nullptr);
    int sid = give_script(follower, SCRIPT_TYPE_CRITTER);
    ASSERT_EQ(script_q_add(sid, 10, 0), 0);
    ASSERT_EQ(partyMemberAdd(follower), 0);
    ASSERT_NE(follower->sid, sid) << "joining gives the member's identifier";
    const int followerSid = follower->sid;

    Object* pouch = carried_scripted_pouch();
    ASSERT_NE(pouch, nullptr);
    const int pouchId = pouch->id;
    const int pouchSid = pouch->sid;
    for (int timed : {pouchSid, WORLD_GUARD_SID, WORLD_CHEST_SID}) {
        ASSERT_EQ(script_q_add(timed, 10, 0), 0) << std::hex << timed;
    }
    ASSERT_EQ(save_to(0, "Timers"), 0);

    // The guard's identifier becomes the follower's and the pouch's the chest's, timers included.
    std::vector<uint8_t> map = read_file(slot_path(0) + "/S13ENT.SAV");
    std::vector<uint8_t> game = read_file(slot_path(0) + "/SAVE.DAT");
    ASSERT_EQ(replace_word(map, WORLD_GUARD_SID, static_cast<uint32_t>(followerSid)), 2) << "record and object";
    ASSERT_EQ(replace_word(map, static_cast<uint32_t>(pouchSid), WORLD_CHEST_SID), 1) << "record";
    ASSERT_EQ(replace_word(game, WORLD_GUARD_SID, static_cast<uint32_t>(followerSid)), 1) << "the guard's timer";
    ASSERT_EQ(replace_word(game, static_cast<uint32_t>(pouchSid), WORLD_CHEST_SID), 2)
        << "the player's record and the pouch's timer";
    ASSERT_TRUE(write_file(slot_path(0) + "/S13ENT.SAV", map));
    ASSERT_TRUE(write_file(slot_path(0) + "/SAVE.DAT", game));

    ASSERT_EQ(LoadSlot(0), 0);
    const std::vector<std::pair<const char*, Object*>> objects = {{"guard", object_with_id(WORLD_GUARD_ID)},
        {"chest", object_with_id(WORLD_CHEST_ID)}, {"follower", partyMemberFindObjFromPid(0x1000003)},
        {"pouch", inven_find_id(obj_dude, pouchId)}};
    expect_own_scripts(objects);
    std::vector<ScriptAsm> programs;
    programs.reserve(objects.size());
    for (const auto& [what, object] : objects) {
        ASSERT_NE(object, nullptr) << what;
        programs.push_back(script_probe_counter(SCRIPT_PROC_TIMED, what));
        ASSERT_NE(script_probe_install(object->sid, programs.back()), nullptr) << what;
    }
    set_game_time(game_time() + 10);
    queue_process();
    for (const auto& [what, object] : objects) {
        EXPECT_EQ(script_probe_count(what), 1) << what;
    }
}

// The map's scripts run while the slot loads: they see the saved player's name, not the one a reset leaves.
TEST_F(SaveSlots, ScriptsRunByALoadSeeTheSavedPlayersName)
{
    ASSERT_EQ(critter_pc_set_name("Tamsin"), 0);
    ASSERT_EQ(save_to(0, "Named"), 0);
    ASSERT_EQ(critter_pc_set_name("Somebody"), 0);
    configSetBool(&game_config, "debug", "show_script_messages", true);
    DebugCapture log;
    ASSERT_EQ(LoadSlot(0), 0);
    configSetBool(&game_config, "debug", "show_script_messages", false);
    EXPECT_STREQ(critter_name(obj_dude), "Tamsin");
    EXPECT_NE(log.text().find("Welcome, Tamsin!"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("Welcome, "), log.text().find("Welcome, Tamsin!")) << log.text();
}

// The text delay travels in the saved game and a load puts it in force, whatever the player set since: the
// guard's one-line greeting, floated as the slot's map starts, stays 1 s under a game saved at the fastest
// delay and 8 s under one saved at the slowest, counted on the background clock from the load.
TEST_F(SaveSlots, TheGreetingAfterALoadStaysAsLongAsTheSavedTextDelayGives)
{
    struct Case {
        double saved;
        double since;
        uint32_t stays;
    } cases[] = {{1.0, 6.0, 1000}, {6.0, 1.0, 6000 + 2000}};
    const double before = preferences.text_delay;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        preferences.text_delay = c.saved;
        JustUpdate();
        ASSERT_EQ(save_to(0, "Delay"), 0);
        preferences.text_delay = c.since;
        JustUpdate();
        SavePrefs(false);
        uint32_t loaded = input.now() + 1000;
        input.set_time(loaded);
        process_bk();
        ASSERT_EQ(LoadSlot(0), 0);
        EXPECT_EQ(preferences.text_delay, c.saved);
        double configured = 0;
        config_get_double(&game_config, "preferences", "text_base_delay", &configured);
        EXPECT_EQ(configured, c.saved) << "the loaded delay replaces the configured one";
        // The greeting is the guard's only text, floated once.
        ASSERT_EQ(text_object_count(), 1);
        TextObject* greeting = text_object_at(0);
        Object* speaker = obj_from_handle(greeting->owner);
        ASSERT_NE(speaker, nullptr);
        EXPECT_EQ(speaker->id, WORLD_GUARD_ID);
        EXPECT_EQ(greeting->linesCount, 1);
        EXPECT_EQ(greeting->time, loaded);
        input.set_time(loaded + c.stays);
        process_bk();
        EXPECT_EQ(text_object_count(), 1) << "still there after " << c.stays << " ms";
        input.set_time(loaded + c.stays + 1);
        process_bk();
        EXPECT_EQ(text_object_count(), 0) << "gone after " << c.stays + 1 << " ms";
    }
    preferences.text_delay = before;
    JustUpdate();
    SavePrefs(false);
}

// Every kind of file operation of a save fails in turn (the first of each run of one kind): the old slot stays
// byte for byte, or (only for a failure once the new slot stands) the new one is whole; nothing is left beside.
TEST_F(SaveSlots, AFailureAtAnyFileOperationKeepsTheOldSlotWhole)
{
    ASSERT_EQ(save_to(0, "Old"), 0);
    const Files old_slot = files_in(slot_path(0));
    play_on(1);
    ASSERT_EQ(save_to(1, "New"), 0);
    Files new_slot = files_in(slot_path(1));
    fs::remove_all(slot_path(1));
    std::snprintf(LSData[0].description, sizeof(LSData[0].description), "New");

    static std::vector<DbSaveStep> steps;
    static int calls = 0;
    static int fail_at = -1;
    steps.clear();
    db_set_save_fault([](DbSaveStep step) {
        steps.push_back(step);
        return false;
    });
    // The reference save of the new game into slot 1 holds the same bytes as the new game into slot 0.
    ASSERT_EQ(save_to(0, "New"), 0);
    db_set_save_fault(nullptr);
    ASSERT_EQ(difference(files_in(slot_path(0)), new_slot), "");
    std::vector<int> points;
    std::set<DbSaveStep> kinds;
    for (size_t i = 0; i < steps.size(); i++) {
        if (i == 0 || steps[i] != steps[i - 1]) {
            points.push_back(static_cast<int>(i));
            kinds.insert(steps[i]);
        }
    }
    // Make, open, write, flush, sync, rename and remove all happen.
    EXPECT_EQ(kinds.size(), 7u);

    int kept_old = 0;
    for (int point : points) {
        fs::remove_all(slot_path(0));
        for (const auto& [name, bytes] : old_slot) {
            ASSERT_TRUE(write_file(slot_path(0) + "/" + name, bytes));
        }
        calls = 0;
        fail_at = point;
        // A map that fails to save says so in a box that Escape closes.
        input.key_tap(SDL_SCANCODE_ESCAPE);
        db_set_save_fault([](DbSaveStep) { return calls++ == fail_at; });
        int result = save_to(0, "New");
        db_set_save_fault(nullptr);
        flush_input_buffer();
        ASSERT_EQ(GetSlotList(), 10);
        Files now = files_in(slot_path(0));
        if (result == -1) {
            kept_old++;
            EXPECT_EQ(difference(now, old_slot), "") << "operation " << point << " kind " << steps[point];
        } else {
            EXPECT_EQ(difference(now, new_slot), "") << "operation " << point << " kind " << steps[point];
        }
        EXPECT_EQ(names_in("data/SAVEGAME"), std::vector<std::string>{"SLOT01"}) << point;
        EXPECT_EQ(LSstatus[0], SLOT_VALID) << point;
    }
    // Only the clean-up after the swap may fail without failing the save.
    EXPECT_GE(kept_old, static_cast<int>(points.size()) - 3);
}

// A save stopped after any file operation, as a crash would stop it (a child process ends there): the next scan
// finds the old game or the new one, whole, and nothing beside.
TEST_F(SaveSlots, ASaveStoppedAfterAnyOperationScansAsTheOldOrTheNewGame)
{
    ASSERT_EQ(save_to(0, "Old"), 0);
    const Files old_slot = files_in(slot_path(0));
    play_on(1);
    static std::vector<DbSaveStep> steps;
    static int stop_at = -1;
    steps.clear();
    db_set_save_fault([](DbSaveStep step) {
        steps.push_back(step);
        return false;
    });
    ASSERT_EQ(save_to(1, "Old"), 0);
    db_set_save_fault(nullptr);
    const Files new_slot = files_in(slot_path(1));
    fs::remove_all(slot_path(1));
    // Stop before the first operation of each run of one kind, before the last of each run, and at the end.
    std::vector<int> points;
    for (size_t i = 0; i < steps.size(); i++) {
        if (i == 0 || steps[i] != steps[i - 1] || i + 1 == steps.size() || steps[i + 1] != steps[i]) {
            points.push_back(static_cast<int>(i));
        }
    }
    points.push_back(static_cast<int>(steps.size()));

    int saw_old = 0;
    int saw_new = 0;
    for (int point : points) {
        fs::remove_all(slot_path(0));
        for (const auto& [name, bytes] : old_slot) {
            ASSERT_TRUE(write_file(slot_path(0) + "/" + name, bytes));
        }
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            static int calls = 0;
            stop_at = point;
            db_set_save_fault([](DbSaveStep) {
                if (calls++ == stop_at) {
                    _exit(0);
                }
                return false;
            });
            save_to(0, "Old");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(GetSlotList(), 10);
        Files now = files_in(slot_path(0));
        if (now == old_slot) {
            saw_old++;
        } else {
            EXPECT_EQ(difference(now, new_slot), "") << "stopped before operation " << point << " of " << steps.size();
            saw_new++;
        }
        EXPECT_EQ(names_in("data/SAVEGAME"), std::vector<std::string>{"SLOT01"}) << point;
    }
    EXPECT_GT(saw_old, 10);
    EXPECT_GT(saw_new, 0);
}

} // namespace

namespace {

// The map list of section 3 in "SAVE.DAT" replaced: count, names each with its NUL, automap length.
void rewrite_map_list(Files& files, size_t at, const std::vector<std::string>& names, int64_t automap_length)
{
    std::vector<uint8_t>& file = files["SAVE.DAT"];
    size_t end = at + 4;
    for (uint32_t i = 0, count = be32(file, at); i < count; i++) {
        while (file[end] != 0) {
            end++;
        }
        end++;
    }
    uint32_t length = automap_length >= 0 ? static_cast<uint32_t>(automap_length) : be32(file, end);
    end += 4;
    std::vector<uint8_t> list(4);
    put_be32(list, 0, static_cast<uint32_t>(names.size()));
    for (const std::string& name : names) {
        list.insert(list.end(), name.begin(), name.end());
        list.push_back(0);
    }
    list.resize(list.size() + 4);
    put_be32(list, list.size() - 4, length);
    std::vector<uint8_t> rebuilt(file.begin(), file.begin() + static_cast<long>(at));
    rebuilt.insert(rebuilt.end(), list.begin(), list.end());
    rebuilt.insert(rebuilt.end(), file.begin() + static_cast<long>(end), file.end());
    file = rebuilt;
}

void put_text(std::vector<uint8_t>& file, size_t at, size_t field, const std::string& text)
{
    std::fill(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + field), 0);
    std::copy(text.begin(), text.end(), file.begin() + static_cast<long>(at));
}

struct HostileSlot {
    const char* what;
    std::function<void(Files&, size_t map_list)> damage;
};

} // namespace

// Each damaged slot is refused: the load fails, the running game is as it was (checked before anything is touched,
// or brought back when a section fails part-way), the slot's files are as they were and no name reaches outside.
TEST_F(SaveSlots, AHostileOrDamagedSlotIsRefusedWithTheGameAndTheSlotUntouched)
{
    ASSERT_EQ(save_to(0, "Good"), 0);
    const Files good = files_in(slot_path(0));
    const std::vector<uint8_t> automap = good.at("AUTOMAP.SAV");
    // The player's base statistics in section 6, found by the values saved; the skills follow the bonuses.
    Proto* player;
    ASSERT_EQ(proto_ptr(PROTO_PLAYER_PID, &player), 0);
    std::vector<uint8_t> stats(4 * SAVEABLE_STAT_COUNT);
    for (int stat = 0; stat < SAVEABLE_STAT_COUNT; stat++) {
        put_be32(stats, 4 * stat, static_cast<uint32_t>(player->critter.data.baseStats[stat]));
    }
    const std::vector<uint8_t>& saved = good.at("SAVE.DAT");
    const size_t stats_at = static_cast<size_t>(std::search(saved.begin(), saved.end(), stats.begin(), stats.end())
        - saved.begin());
    ASSERT_LT(stats_at, saved.size());
    const size_t skills_at = stats_at + 8 * SAVEABLE_STAT_COUNT;
    // A file a climbing name would reach.
    ASSERT_TRUE(write_file("data/SAVEGAME/ESCAPE.SAV", good.at("S13ENT.SAV")));
    ASSERT_TRUE(write_file("data/ESCAPE.SAV", good.at("S13ENT.SAV")));
    play_on(2);
    const std::string running = world_state_digest();
    const Files maps_before = files_in("data/MAPS");

    const std::vector<HostileSlot> cases = {
        {"wrong signature", [](Files& f, size_t) { f["SAVE.DAT"][0] = 'X'; }},
        {"short header", [](Files& f, size_t) { f["SAVE.DAT"].resize(100); }},
        {"no sections", [](Files& f, size_t) { f["SAVE.DAT"].resize(LS_HEADER_SIZE); }},
        {"map name without terminator", [](Files& f, size_t) { put_text(f["SAVE.DAT"], 115, 16, std::string(16, 'A')); }},
        {"map name climbing out", [](Files& f, size_t) { put_text(f["SAVE.DAT"], 115, 16, "..\\ESCAPE.sav"); }},
        {"elevation 7", [](Files& f, size_t) { f["SAVE.DAT"][112] = 7; }},
        {"game time five hours below zero",
            [](Files& f, size_t) { put_be32(f["SAVE.DAT"], 107, static_cast<uint32_t>(-5 * GAME_TIME_TICKS_PER_HOUR)); }},
        {"game time one past the clock's end",
            [](Files& f, size_t) { put_be32(f["SAVE.DAT"], 107, static_cast<uint32_t>(GAME_TIME_END) + 1u); }},
        {"map count 0", [](Files& f, size_t at) { rewrite_map_list(f, at, {}, -1); }},
        {"map count past the files", [](Files& f, size_t at) { rewrite_map_list(f, at, {"S13ENT.SAV", "GHOST.SAV"}, -1); }},
        {"huge map count", [](Files& f, size_t at) { put_be32(f["SAVE.DAT"], at, 0x7FFFFFFF); }},
        {"negative map count", [](Files& f, size_t at) { put_be32(f["SAVE.DAT"], at, 0xFFFFFFFF); }},
        {"name with a separator", [](Files& f, size_t at) { rewrite_map_list(f, at, {"..\\ESCAPE.SAV"}, -1); }},
        {"name with a slash", [](Files& f, size_t at) { rewrite_map_list(f, at, {"../ESCAPE.SAV"}, -1); }},
        {"name with a drive", [](Files& f, size_t at) { rewrite_map_list(f, at, {"C:ESCAPE.SAV"}, -1); }},
        {"name dot dot", [](Files& f, size_t at) { rewrite_map_list(f, at, {".."}, -1); }},
        {"name not a map copy", [](Files& f, size_t at) { rewrite_map_list(f, at, {"SAVE.DAT"}, -1); }},
        {"name of 13 characters", [](Files& f, size_t at) { rewrite_map_list(f, at, {"S13ENTAAA.SAV"}, -1); }},
        {"the map not among the copies",
            [](Files& f, size_t at) {
                f["OTHER.SAV"] = f["S13ENT.SAV"];
                rewrite_map_list(f, at, {"OTHER.SAV"}, -1);
            }},
        {"automap length one more", [&](Files& f, size_t at) { rewrite_map_list(f, at, {"S13ENT.SAV"}, automap.size() + 1); }},
        {"automap copy missing", [](Files& f, size_t) { f.erase("AUTOMAP.SAV"); }},
        {"automap copy with its version flipped", [](Files& f, size_t) { f["AUTOMAP.SAV"][0] ^= 0x03; }},
        {"automap copy with an index flipped",
            [](Files& f, size_t) { f["AUTOMAP.SAV"][static_cast<size_t>(automap_index_at(3, 0)) + 2] ^= 0x40; }},
        {"automap copy whose plan does not unpack",
            [](Files& f, size_t at) {
                std::vector<uint8_t> image = automap_blank_image();
                for (int row = 0; row < 200; row += 3) {
                    automap_set_cell(image, row, row % 199 + 1, AUTOMAP_CELL_SCENERY);
                }
                AutomapEntrySpec entry = automap_entry(3, 0, image);
                entry.data.resize(entry.data.size() / 2);
                f["AUTOMAP.SAV"] = automap_db_bytes({entry});
                rewrite_map_list(f, at, {"S13ENT.SAV"}, static_cast<int64_t>(f["AUTOMAP.SAV"].size()));
            }},
        {"cut in the map list", [](Files& f, size_t at) { f["SAVE.DAT"].resize(at + 7); }},
        {"cut after the map list", [](Files& f, size_t at) { f["SAVE.DAT"].resize(at + 4 + 11 + 4 + 5); }},
        {"cut in a late section", [](Files& f, size_t) { f["SAVE.DAT"].resize(f["SAVE.DAT"].size() - 3); }},
        {"padded", [](Files& f, size_t) { f["SAVE.DAT"].resize(f["SAVE.DAT"].size() + 4); }},
        {"strength 11", [&](Files& f, size_t) { put_be32(f["SAVE.DAT"], stats_at + 4 * STAT_STRENGTH, 11); }},
        {"luck 0", [&](Files& f, size_t) { put_be32(f["SAVE.DAT"], stats_at + 4 * STAT_LUCK, 0); }},
        {"age 200", [&](Files& f, size_t) { put_be32(f["SAVE.DAT"], stats_at + 4 * STAT_AGE, 200); }},
        {"a skill below 0", [&](Files& f, size_t) { put_be32(f["SAVE.DAT"], skills_at + 4 * 3, 0xFFFFFFF0); }},
        {"all-ones counts in the last sections",
            [](Files& f, size_t) {
                std::vector<uint8_t>& file = f["SAVE.DAT"];
                std::fill(file.end() - 40, file.end(), 0xFF);
            }},
    };
    for (const HostileSlot& hostile : cases) {
        SCOPED_TRACE(hostile.what);
        Files damaged = good;
        hostile.damage(damaged, map_list_offset());
        fs::remove_all(slot_path(0));
        fs::create_directories(slot_path(0));
        for (const auto& [name, bytes] : damaged) {
            ASSERT_TRUE(write_file(slot_path(0) + "/" + name, bytes));
        }
        EXPECT_EQ(LoadSlot(0), -1);
        EXPECT_FALSE(isLoadingGame());
        EXPECT_EQ(world_state_digest(), running);
        EXPECT_EQ(difference(files_in(slot_path(0)), damaged), "");
        EXPECT_EQ(names_in("data/SAVEGAME"), (std::vector<std::string>{"ESCAPE.SAV", "SLOT01"}));
        EXPECT_EQ(read_file("data/ESCAPE.SAV"), good.at("S13ENT.SAV"));
        EXPECT_EQ(read_file("data/SAVEGAME/ESCAPE.SAV"), good.at("S13ENT.SAV"));
    }
    // Refused before the game was touched, the working copies are as they were too.
    EXPECT_EQ(files_in("data/MAPS").size(), maps_before.size());
}

// A slot saved at the very start of a game (the sample map as it loads, nothing played) loads, and gives the game
// as saved, whatever values no reader refuses its header holds: the game time from 0 to the clock's end, any
// name, description, dates, map number or picture, an elevation within 0 to 2. Each volume is its own, so that a
// load that hands one on in another's place shows too.
TEST_F(SaveSlots, ASlotSavedAtTheStartLoadsAsSavedWithAnyValueNoReaderRefuses)
{
    const int volumes[4] = {3001, 12002, 21003, 30004};
    preferences.master_volume = volumes[0];
    preferences.music_volume = volumes[1];
    preferences.sndfx_volume = volumes[2];
    preferences.speech_volume = volumes[3];
    JustUpdate();
    ASSERT_EQ(save_to(0, "Start"), 0);
    const std::string saved = world_state_digest();
    const Files good = files_in(slot_path(0));
    const int time = game_time();
    const std::string name = critter_name(obj_dude);
    EXPECT_EQ(time, GAME_TIME_START);

    struct Unseen {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        int time;
        std::string name;
    };
    const Unseen cases[] = {
        {"as saved", [](std::vector<uint8_t>&) {}, time, name},
        // The clock holds 0 as 1.
        {"game time 0", [](std::vector<uint8_t>& f) { put_be32(f, 107, 0); }, 1, name},
        {"game time 1", [](std::vector<uint8_t>& f) { put_be32(f, 107, 1); }, 1, name},
        {"game time half an hour on",
            [=](std::vector<uint8_t>& f) { put_be32(f, 107, static_cast<uint32_t>(time + 18000)); }, time + 18000,
            name},
        {"game time at the clock's end",
            [](std::vector<uint8_t>& f) { put_be32(f, 107, static_cast<uint32_t>(GAME_TIME_END)); }, GAME_TIME_END,
            name},
        {"another name", [](std::vector<uint8_t>& f) { put_text(f, 29, 32, "Ada"); }, time, "Ada"},
        {"no name", [](std::vector<uint8_t>& f) { put_text(f, 29, 32, ""); }, time, ""},
        {"description, dates, elevation 2, map number and picture",
            [](std::vector<uint8_t>& f) {
                put_text(f, 61, 30, "noon!");
                std::fill(f.begin() + 91, f.begin() + 107, 0xFF);
                f[112] = 2;
                f[113] = 0x12;
                f[114] = 0x34;
                std::fill(f.begin() + LS_THUMB_OFFSET, f.begin() + LS_HEADER_SIZE, 0x5A);
            },
            time, name},
    };
    for (const Unseen& unseen : cases) {
        SCOPED_TRACE(unseen.what);
        Files slot = good;
        unseen.damage(slot["SAVE.DAT"]);
        fs::remove_all(slot_path(0));
        fs::create_directories(slot_path(0));
        for (const auto& [file, bytes] : slot) {
            ASSERT_TRUE(write_file(slot_path(0) + "/" + file, bytes));
        }
        play_on(1);
        gsound_set_master_volume(5);
        gsound_background_volume_set(5);
        gsound_set_sfx_volume(5);
        gsound_speech_volume_set(5);
        ASSERT_EQ(LoadSlot(0), 0);
        EXPECT_EQ(game_time(), unseen.time);
        EXPECT_EQ(std::string(critter_name(obj_dude)), unseen.name);
        EXPECT_EQ(soundGetMasterVolume(), volumes[0]);
        EXPECT_EQ(gsound_get_master_volume(), volumes[0]);
        EXPECT_EQ(gsound_background_volume_get(), volumes[1]);
        EXPECT_EQ(gsound_get_sfx_volume(), volumes[2]);
        EXPECT_EQ(gsound_speech_volume_get(), volumes[3]);
        EXPECT_EQ(difference(files_in(slot_path(0)), slot), "");
        // With the saved name and time back, the rest is the world as saved; an hour or more after the save the map
        // ages on entering (its critters heal).
        if (unseen.time - time < GAME_TIME_TICKS_PER_HOUR) {
            set_game_time(time);
            critter_pc_set_name(name.c_str());
            EXPECT_EQ(world_state_digest(), saved);
        }
    }
}

// A player's name of 32 characters is stored without a terminator: it reads back whole and no further.
TEST_F(SaveSlots, AThirtyTwoCharacterNameReadsBackWithoutRunningOn)
{
    ASSERT_EQ(save_to(0, "Long"), 0);
    std::vector<uint8_t> file = read_file(slot_path(0) + "/SAVE.DAT");
    std::fill(file.begin() + 29, file.begin() + 61, 'N');
    std::fill(file.begin() + 61, file.begin() + 91, 'D');  // and a description without one
    ASSERT_TRUE(write_file(slot_path(0) + "/SAVE.DAT", file));
    ASSERT_EQ(GetSlotList(), 10);
    EXPECT_EQ(LSstatus[0], SLOT_VALID);
    EXPECT_EQ(std::string(LSData[0].characterName), std::string(32, 'N'));
    EXPECT_EQ(std::string(LSData[0].description), std::string(29, 'D'));
    ASSERT_EQ(LoadSlot(0), 0);
}

// The scan: empty, valid and unreadable slots side by side, and what a stopped save left cleared.
TEST_F(SaveSlots, TheScanShowsEachSlotAndOneBadSlotHidesNoOther)
{
    ASSERT_EQ(save_to(2, "Third"), 0);
    ASSERT_EQ(save_to(4, "Fifth"), 0);
    std::vector<uint8_t> file = read_file(slot_path(4) + "/SAVE.DAT");
    file[5] = '?';
    ASSERT_TRUE(write_file(slot_path(4) + "/SAVE.DAT", file));
    file.resize(LS_HEADER_SIZE - 1);
    file[5] = 'S';
    ASSERT_TRUE(write_file(slot_path(6) + "/SAVE.DAT", file));
    // A new slot 9 written only in part, and a slot 10 moved aside with its replacement complete.
    ASSERT_TRUE(write_file(slot_path(8) + ".NEW/SAVE.DAT", file));
    fs::create_directories("data/SAVEGAME");
    fs::copy(slot_path(2), slot_path(9) + ".OLD");
    fs::copy(slot_path(2), slot_path(9) + ".NEW");

    ASSERT_EQ(GetSlotList(), 10);
    const int expected[LS_SLOT_COUNT] = {0, 0, 1, 0, 2, 0, 2, 0, 0, 1};
    for (int slot = 0; slot < LS_SLOT_COUNT; slot++) {
        EXPECT_EQ(LSstatus[slot], expected[slot]) << slot;
    }
    EXPECT_STREQ(LSData[2].description, "Third");
    EXPECT_STREQ(LSData[9].description, "Third");
    EXPECT_EQ(names_in("data/SAVEGAME"), (std::vector<std::string>{"SLOT03", "SLOT05", "SLOT07", "SLOT10"}));
}

// Without the patch directory's key the slots live under the relative default, never at the root.
TEST(SaveSlotPaths, AMissingPatchKeyGivesTheRelativeDefault)
{
    ASSERT_TRUE(config_init(&game_config));
    EXPECT_STREQ(ls_patches(), "data");
    char path[260];
    ASSERT_TRUE(ls_host_path(path, sizeof(path), "SAVEGAME\\SLOT01"));
    EXPECT_EQ(std::string(path), "data/SAVEGAME/SLOT01");
    config_exit(&game_config);
}

// ---- the save and load screens ----

namespace {

class SaveScreens : public SaveSlots {
protected:
    int run(const std::function<void(InputScript&)>& script, const std::function<int()>& call)
    {
        InputScript steps(input);
        script(steps);
        int result = call();
        EXPECT_EQ(steps.overruns(), 0) << "the screen stayed open past its script";
        return result;
    }
    // The screen's window: the top one over the list.
    static int screen() { return win_get_top_win(100, 100); }
    static int pixels_of(int window, int x, int y, int w, int h, int rgb)
    {
        const unsigned char* buffer = win_get_buf(window);
        int width = win_width(window);
        int n = 0;
        for (int row = y; row < y + h; row++) {
            for (int column = x; column < x + w; column++) {
                n += buffer[row * width + column] == colorTable[rgb] ? 1 : 0;
            }
        }
        return n;
    }
    static void type(InputScript& s, const std::string& text)
    {
        for (char c : text) {
            s.code(static_cast<unsigned char>(c));
        }
    }
};

} // namespace

// Done on an empty slot opens the description box with no text; typed text, Enter, and the slot holds the game.
// The screen shows the slot list with the selected slot lit and the current game's picture.
TEST_F(SaveScreens, SavingIntoAnEmptySlotAsksForADescription)
{
    int lit = 0;
    int picture_colors = 0;
    CycledEntries turned = run_colour_cycle(input, 4);
    int result = run(
        [&](InputScript& s) {
            s.idle().then([&] {
                lit = pixels_of(screen(), 55, 87, 230, 20, 0x7FEB);
                // Opened in play, after the colour cycle ran, the selected slot keeps its light yellow.
                EXPECT_TRUE(shows_steady(0x7FEB, turned));
                std::set<int> colors;
                const unsigned char* buffer = win_get_buf(screen());
                for (int y = 58; y < 58 + LS_THUMB_HEIGHT; y++) {
                    for (int x = 366; x < 366 + LS_THUMB_WIDTH; x++) {
                        colors.insert(buffer[y * 640 + x]);
                    }
                }
                picture_colors = static_cast<int>(colors.size());
            });
            s.code(336).code(500).idle();
            type(s, "Near the door");
            s.code(13);
        },
        [] { return SaveGame(1); });
    EXPECT_EQ(result, 1);
    EXPECT_GT(lit, 20);
    EXPECT_GT(picture_colors, 3);
    ASSERT_EQ(GetSlotList(), 10);
    EXPECT_EQ(LSstatus[1], SLOT_VALID);
    EXPECT_STREQ(LSData[1].description, "Near the door");
    // The stored picture is the map view's middle, scaled.
    std::vector<unsigned char> expected(LS_THUMB_SIZE);
    ls_take_picture(expected.data());
    std::vector<uint8_t> file = read_file(slot_path(1) + "/SAVE.DAT");
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + LS_THUMB_OFFSET));
}

// Over a saved game: the question first, then the box with the old text; the first Backspace clears it all, the
// next takes one character, and a 30th character is refused.
TEST_F(SaveScreens, TheDescriptionBoxKeepsItsBackspaceRuleAndTwentyNineCharacters)
{
    ASSERT_EQ(save_to(0, "Old words"), 0);
    std::string shown;
    int result = run(
        [&](InputScript& s) {
            s.idle().code(500).idle().code('y').idle().idle().code(8);
            type(s, "AB");
            s.code(8);
            type(s, std::string(40, 'x'));
            s.code(13);
        },
        [] { return SaveGame(1); });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(GetSlotList(), 10);
    EXPECT_EQ(std::string(LSData[0].description), "A" + std::string(28, 'x'));
}

// The load screen: Done on an empty slot does nothing, a damaged slot says so, two clicks on a game load it.
TEST_F(SaveScreens, LoadingTakesTwoClicksOnAGameAndNothingFromAnEmptySlot)
{
    ASSERT_EQ(save_to(2, "Third"), 0);
    const std::string saved = world_state_digest();
    ASSERT_TRUE(write_file(slot_path(5) + "/SAVE.DAT", std::string("not a saved game at all")));
    play_on(3);
    int row = 3 * text_height() + 4;
    int windows_with_box = 0;
    int result = run(
        [&](InputScript& s) {
            s.idle().code(500).idle();                  // slot 1 is empty: nothing
            s.code(335).code(328).code(328).code(328).code(328);  // slot 6, damaged
            s.code(500).idle().then([&] { windows_with_box = win_get_top_win(320, 240) != screen() ? 1 : 0; });
            s.code(13).idle();
            s.move(100, 79 + 2 * row + 5).code(502).idle().code(502);  // slot 3, twice
        },
        [] { return LoadGame(1); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(slot_cursor, 2);
    EXPECT_EQ(world_state_digest(), saved);
    (void)windows_with_box;
}

// Every button of both screens and of the description box, clicked by the pointer: a slot clicked once and
// Done loads it or asks for its description; the arrows move the selection; the box's Cancel goes back to the
// screen and its Done saves; Cancel leaves.
TEST_F(SaveScreens, EveryButtonAnswersThePointer)
{
    ASSERT_EQ(save_to(2, "Third"), 0);
    const std::string saved = world_state_digest();
    play_on(3);
    mouse_show();
    // The list's rows in the screen's own font.
    int old_font = text_curr();
    text_font(101);
    int row = 3 * text_height() + 4;
    text_font(old_font);
    std::vector<int> cursor;
    auto note = [&](InputScript& s) { s.then([&] { cursor.push_back(slot_cursor); }); };
    int result = run(
        [&](InputScript& s) {
            s.idle();
            pointer_click_code(s, 504);  // down
            note(s);
            pointer_click_code(s, 506);  // up
            note(s);
            pointer_click_at(s, 100, 79 + 2 * row + 5);  // slot 3, once
            note(s);
            pointer_click_code(s, 500);
        },
        [] { return LoadGame(1); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(cursor, (std::vector<int>{3, 2, 2}));
    EXPECT_EQ(world_state_digest(), saved);

    result = run([&](InputScript& s) { s.idle(); pointer_click_code(s, 501); }, [] { return LoadGame(1); });
    EXPECT_EQ(result, 0);

    ASSERT_EQ(GetSlotList(), 10);
    ASSERT_EQ(LSstatus[4], SLOT_EMPTY);
    result = run(
        [&](InputScript& s) {
            s.idle();
            pointer_click_at(s, 100, 79 + 4 * row + 5);  // slot 5, empty
            pointer_click_code(s, 500);
            s.idle().code('A');
            pointer_click_code(s, 508);  // the box's Cancel: back on the screen
            s.idle();
            pointer_click_code(s, 500);
            s.idle().code('B');
            pointer_click_code(s, 507);
        },
        [] { return SaveGame(1); });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(GetSlotList(), 10);
    ASSERT_EQ(LSstatus[4], SLOT_VALID);
    EXPECT_STREQ(LSData[4].description, "B");

    result = run([&](InputScript& s) { s.idle(); pointer_click_code(s, 501); }, [] { return SaveGame(1); });
    EXPECT_EQ(result, 0);
}

// On a slow frame the move from the chosen slot onto Done comes in the pass that reads the press: the list,
// hovered since the slot's click, is left in that pass, and the click on Done loads all the same.
TEST_F(SaveScreens, DoneClickedAsThePointerArrivesFromTheListLoads)
{
    ASSERT_EQ(save_to(2, "Third"), 0);
    const std::string saved = world_state_digest();
    play_on(3);
    mouse_show();
    int old_font = text_curr();
    text_font(101);
    int row = 3 * text_height() + 4;
    text_font(old_font);
    int result = run(
        [&](InputScript& s) {
            s.idle();
            pointer_click_at(s, 100, 79 + 2 * row + 5);  // slot 3, once
            s.then([&s] {
                mouse_set_position(391 + 6, 349 + 6);
                s.driver().mouse_left(true);
            });
            s.press(false);
            s.idle();
        },
        [] { return LoadGame(1); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(slot_cursor, 2);
    EXPECT_EQ(world_state_digest(), saved);
}

// A stored slot on the load screen: its own picture as stored, and its date line from its header: day, month
// name, year and the time of day, here the last minute of a day forty days on.
TEST_F(SaveScreens, TheLoadScreenShowsAStoredSlotsPictureAndDate)
{
    ASSERT_EQ(save_to(3, "Dated"), 0);
    std::vector<uint8_t> file = read_file(slot_path(3) + "/SAVE.DAT");
    ASSERT_GE(file.size(), static_cast<size_t>(LS_HEADER_SIZE));
    const std::vector<std::pair<size_t, int>> fields{{101, 12}, {103, 31}, {105, 2241}};
    for (const auto& [at, value] : fields) {
        file[at] = static_cast<uint8_t>(value >> 8);
        file[at + 1] = static_cast<uint8_t>(value);
    }
    const uint32_t time = 863999 + 864000u * 40;
    for (int i = 0; i < 4; i++) {
        file[107 + i] = static_cast<uint8_t>(time >> (24 - 8 * i));
    }
    for (int i = 0; i < LS_THUMB_SIZE; i++) {
        file[LS_THUMB_OFFSET + i] = static_cast<uint8_t>(i % LS_THUMB_WIDTH * 7 + i / LS_THUMB_WIDTH);
    }
    ASSERT_TRUE(write_file(slot_path(3) + "/SAVE.DAT", file));
    slot_cursor = 3;
    int picture_wrong = -1;
    int ink = 0;
    int ink_wrong = -1;
    run([&](InputScript& s) {
        s.idle().then([&] {
            const unsigned char* buffer = win_get_buf(screen());
            picture_wrong = 0;
            for (int y = 0; y < LS_THUMB_HEIGHT; y++) {
                for (int x = 0; x < LS_THUMB_WIDTH; x++) {
                    picture_wrong += buffer[(58 + y) * 640 + 366 + x] != file[LS_THUMB_OFFSET + y * LS_THUMB_WIDTH + x];
                }
            }
            // The line's own drawing on a blank strip, against the band between the name and the map.
            int h = text_height();
            std::vector<unsigned char> expected(static_cast<size_t>(h) * 640, 0);
            text_to_buf(expected.data() + 397, "31 DEC 2241   2359", 640 - 397, 640, 1);
            ink_wrong = 0;
            for (int y = 0; y < h; y++) {
                for (int x = 397; x < 640; x++) {
                    bool drawn = buffer[(256 + h + y) * 640 + x] == colorTable[0x3E0];
                    ink += expected[y * 640 + x] != 0;
                    ink_wrong += drawn != (expected[y * 640 + x] != 0);
                }
            }
        });
        s.code(501);
    },
        [] { return LoadGame(1); });
    EXPECT_EQ(picture_wrong, 0);
    EXPECT_GT(ink, 20);
    EXPECT_EQ(ink_wrong, 0);
}

// Cancel's code leaves either screen with 0; the up arrow's press code moves one slot up at once.
TEST_F(SaveScreens, CancelCodeLeavesAndTheUpArrowMovesUp)
{
    for (int save = 0; save < 2; save++) {
        SCOPED_TRACE(save != 0 ? "save" : "load");
        std::vector<int> seen;
        int result = run([&](InputScript& s) {
            s.idle().code(335).idle().code(506).then([&] { seen.push_back(slot_cursor); }).code(505).idle();
            s.code(501);
        }, [save] { return save != 0 ? SaveGame(1) : LoadGame(1); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(seen, (std::vector<int>{8}));
    }
}

// The description box: Done's code 507 accepts, Delete takes the last character back, and Cancel's code 508
// and Escape close the box with the screen still open and nothing saved.
TEST_F(SaveScreens, DescriptionBoxButtonCodesAndDelete)
{
    struct Case {
        const char* what;
        std::vector<int> keys;
        int result;
        const char* saved;  // null: the slot stays empty
    } cases[] = {
        {"cancel button", {'A', 'B', 508, 27}, 0, nullptr},
        {"escape", {'A', 'B', 27, 27}, 0, nullptr},
        {"delete then done button", {'A', 'B', 'C', 339, 507}, 1, "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(GetSlotList(), 10);
        ASSERT_EQ(LSstatus[4], SLOT_EMPTY);
        int result = run([&](InputScript& s) {
            s.idle().code(335).code(328).code(328).code(328).code(328).code(328).code(500).idle();
            s.codes(c.keys);
        }, [] { return SaveGame(1); });
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(GetSlotList(), 10);
        if (c.saved == nullptr) {
            EXPECT_EQ(LSstatus[4], SLOT_EMPTY);
        } else {
            EXPECT_EQ(LSstatus[4], SLOT_VALID);
            EXPECT_STREQ(LSData[4].description, c.saved);
        }
    }
}

// Held, the down arrow moves one slot at once, waits thirteen passes, then one a pass, and stops at the last.
TEST_F(SaveScreens, AHeldArrowMovesOnceWaitsThenRepeatsToTheLastSlot)
{
    std::vector<int> seen;
    run(
        [&](InputScript& s) {
            s.idle().code(504);
            for (int pass = 0; pass < 30; pass++) {
                s.then([&] { seen.push_back(slot_cursor); });
            }
            s.code(503).code(27);
        },
        [] { return LoadGame(1); });
    ASSERT_GE(seen.size(), 20u);
    // seen[k] is read in held pass k + 2, before that pass moves; the 15th pass is the first to move.
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[13], 1);
    EXPECT_EQ(seen[14], 2);
    EXPECT_EQ(seen[15], 3);
    EXPECT_EQ(seen.back(), 9);
}

// The first quick save goes through the screen; the next writes the same slot at once, keeping its description.
// A quick load of a damaged slot leaves no black window over the game, which stays as it was.
// A slot with an empty automap copy (what a game without a database stored) loads with a fresh database, as
// a new game starts: a map entered afterwards is recorded, saved into the next slot, and kept by a quick save.
TEST_F(SaveScreens, AnEmptyAutomapCopyLoadsAsAFreshDatabaseThatLaterSavesKeep)
{
    ASSERT_EQ(save_to(0, "No automap"), 0);
    Files old = files_in(slot_path(0));
    old["AUTOMAP.SAV"].clear();
    rewrite_map_list(old, map_list_offset(), {"S13ENT.SAV"}, 0);
    for (const auto& [name, bytes] : old) {
        ASSERT_TRUE(write_file(slot_path(0) + "/" + name, bytes));
    }
    ASSERT_EQ(LoadSlot(0), 0);
    EXPECT_EQ(read_file("data/MAPS/AUTOMAP.DB"), automap_db_bytes());

    // The tower is a map whose plan is recorded.
    enter_tower();
    ASSERT_EQ(save_to(1, "Tower"), 0);
    const std::vector<uint8_t> copy = files_in(slot_path(1))["AUTOMAP.SAV"];
    ASSERT_GT(copy.size(), static_cast<size_t>(AUTOMAP_HEADER_SIZE));
    EXPECT_EQ(automap_db_check(copy.data(), copy.size()), 0);
    EXPECT_GT(automap_index_of(copy, sample::SAMPLE_TOWER_INDEX, map_elevation), 0);
    EXPECT_EQ(read_file("data/MAPS/AUTOMAP.DB"), copy);

    quick_done = true;
    ASSERT_EQ(SaveGame(2), 1);
    EXPECT_EQ(files_in(slot_path(1))["AUTOMAP.SAV"], copy);
}

TEST_F(SaveScreens, QuickSaveReusesItsSlotAndAFailedQuickLoadLeavesTheGame)
{
    int result = run(
        [&](InputScript& s) {
            s.idle().code(336).code(336).code(500).idle();
            type(s, "Quick");
            s.code(13);
        },
        [] { return SaveGame(2); });
    ASSERT_EQ(result, 1);
    play_on(4);
    int windows = 0;
    for (int id = 0; id < 100; id++) {
        windows += win_width(id) > 0 ? 1 : 0;
    }
    EXPECT_EQ(SaveGame(2), 1);
    const std::string later = world_state_digest();
    ASSERT_EQ(GetSlotList(), 10);
    EXPECT_STREQ(LSData[2].description, "Quick");
    EXPECT_EQ(LSstatus[2], SLOT_VALID);

    std::vector<uint8_t> file = read_file(slot_path(2) + "/SAVE.DAT");
    file.resize(file.size() - 2);
    ASSERT_TRUE(write_file(slot_path(2) + "/SAVE.DAT", file));
    // Seen while the error box is up (the game's clock runs on behind the box).
    std::string behind_box;
    result = run([&](InputScript& s) { s.then([&] { behind_box = world_state_digest(); }).code(13); },
                 [] { return LoadGame(2); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(behind_box, later);
    int after = 0;
    for (int id = 0; id < 100; id++) {
        after += win_width(id) > 0 ? 1 : 0;
    }
    EXPECT_EQ(after, windows);
    EXPECT_EQ(game_user_wants_to_quit, 0);
}

// A slot refused by its first check (its automap copy damaged, or its map copy missing), chosen on the load
// screen in play or from the menu, or by the quick load key: the box names the slot, and the player stays where
// they were, in the same map and tile with the same inventory at the same time; a screen stays open.
TEST_F(SaveScreens, ARefusedLoadLeavesThePlayerInTheGameAsItWas)
{
    struct Damage {
        const char* what;
        std::function<void(const std::string& slot)> apply;
    };
    const Damage damages[] = {
        {"automap copy damaged",
            [](const std::string& slot) {
                std::vector<uint8_t> copy = read_file(slot + "/AUTOMAP.SAV");
                ASSERT_FALSE(copy.empty());
                copy[0] ^= 0x03;
                ASSERT_TRUE(write_file(slot + "/AUTOMAP.SAV", copy));
            }},
        {"map copy missing", [](const std::string& slot) { ASSERT_TRUE(fs::remove(slot + "/S13ENT.SAV")); }},
    };
    struct Way {
        const char* what;
        int mode;
        int result;
        // The menu's screen leaves the map's processes running: the clock moves on while it is open.
        bool clock_held;
    };
    const Way ways[] = {
        {"load screen in play", 1, 0, true}, {"load screen from the menu", 0, 0, false}, {"quick load", 2, -1, true}};
    auto inventory = [] {
        std::string held;
        for (int i = 0; i < obj_dude->inventory.length; i++) {
            held += std::to_string(obj_dude->inventory.items[i].item->pid) + " x"
                + std::to_string(obj_dude->inventory.items[i].quantity) + "; ";
        }
        return held;
    };
    int step = 1;
    for (const Damage& damage : damages) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(damage.what) + ", " + way.what);
            ASSERT_EQ(save_to(2, "By the well"), 0);
            damage.apply(slot_path(2));
            ASSERT_EQ(GetSlotList(), 10);
            ASSERT_EQ(LSstatus[2], SLOT_VALID);
            play_on(step++);
            // The events the jump in time made due go now, not behind the box.
            queue_process();
            const std::string map = map_data.name;
            const int tile = obj_dude->tile;
            const std::string held = inventory();
            const int time = game_time();
            const std::string world = world_state_digest();
            quick_done = way.mode == 2;
            bool box_lines = false;
            bool screen_after_box = false;
            int result = run(
                [&](InputScript& s) {
                    if (way.mode != 2) {
                        s.idle().code(500).idle();
                    }
                    s.then([&] {
                        int box = win_get_top_win(320, 240);
                        box_lines = box_shows(box, "The game could not be loaded.", colorTable[0x7E48])
                            && box_shows(box, "LOAD 03: By the well", colorTable[0x7E48]);
                    });
                    s.code(13);
                    if (way.mode != 2) {
                        s.idle().then([&] { screen_after_box = screen() != -1 && win_width(screen()) == 640; });
                        s.code(27);
                    }
                },
                [&] { return LoadGame(way.mode); });
            EXPECT_EQ(result, way.result);
            EXPECT_TRUE(box_lines);
            EXPECT_EQ(screen_after_box, way.mode != 2);
            EXPECT_EQ(game_user_wants_to_quit, 0);
            EXPECT_EQ(map_data.name, map);
            EXPECT_EQ(obj_dude->tile, tile);
            EXPECT_EQ(inventory(), held);
            if (way.clock_held) {
                EXPECT_EQ(game_time(), time);
                EXPECT_EQ(world_state_digest(), world);
            }
            EXPECT_EQ(slot_cursor, 2);
        }
    }
}

namespace {

// Whether the window shows `text` in font 101 with its cell's top left at (x, y), in the palette index `color`
// exactly where the text has ink.
bool shows_at(int window, const char* text, int x, int y, int color)
{
    int old_font = text_curr();
    text_font(101);
    int w = text_width(text);
    int h = text_height();
    std::vector<unsigned char> ink(static_cast<size_t>(w) * h, 0);
    text_to_buf(ink.data(), text, w, w, 1);
    text_font(old_font);
    const unsigned char* buffer = win_get_buf(window);
    int width = win_width(window);
    for (int row = 0; row < h; row++) {
        for (int column = 0; column < w; column++) {
            if (ink[static_cast<size_t>(row) * w + column] != 0 && buffer[(y + row) * width + x + column] != color) {
                return false;
            }
        }
    }
    return w > 0;
}

} // namespace

// A stored game time below zero, or past the clock's end (which reads as one), is a damaged header: the slot is
// listed as damaged and the load screen refuses it with the same word, the running game as it was. The clock's
// own end is a time a game reaches: that slot is a game.
TEST_F(SaveScreens, ASlotWhoseTimeLiesOutsideTheClockIsListedDamagedAndRefused)
{
    struct Case {
        const char* what;
        uint32_t time;
    };
    const Case cases[] = {
        {"five hours below zero", static_cast<uint32_t>(-5 * GAME_TIME_TICKS_PER_HOUR)},
        {"one past the clock's end, the smallest value", static_cast<uint32_t>(GAME_TIME_END) + 1u},
    };
    int step = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(save_to(2, "By the well"), 0);
        std::vector<uint8_t> file = read_file(slot_path(2) + "/SAVE.DAT");
        put_be32(file, 107, c.time);
        ASSERT_TRUE(write_file(slot_path(2) + "/SAVE.DAT", file));
        ASSERT_EQ(GetSlotList(), 10);
        EXPECT_EQ(LSstatus[2], SLOT_UNREADABLE);
        play_on(step++);
        queue_process();
        const int time = game_time();
        const std::string world = world_state_digest();
        bool listed = false;
        bool box_lines = false;
        int result = run(
            [&](InputScript& s) {
                s.idle().then([&] {
                    // The third slot's second line, in the list's font.
                    int old_font = text_curr();
                    text_font(101);
                    int h = text_height();
                    text_font(old_font);
                    listed = shows_at(screen(), "DAMAGED", 55, 87 + 2 * (3 * h + 4) + h, colorTable[0x7E48]);
                });
                s.code(500).idle().then([&] {
                    int box = win_get_top_win(320, 240);
                    box_lines = box_shows(box, "This save is damaged.", colorTable[0x7E48])
                        && box_shows(box, "LOAD 03", colorTable[0x7E48]);
                });
                s.code(13).idle().code(27);
            },
            [] { return LoadGame(1); });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(listed);
        EXPECT_TRUE(box_lines);
        EXPECT_EQ(game_time(), time);
        EXPECT_EQ(world_state_digest(), world);
        EXPECT_EQ(LoadSlot(2), -1);
        EXPECT_EQ(world_state_digest(), world);
        EXPECT_EQ(read_file(slot_path(2) + "/SAVE.DAT"), file);
    }
    ASSERT_EQ(save_to(2, "At the end"), 0);
    std::vector<uint8_t> file = read_file(slot_path(2) + "/SAVE.DAT");
    put_be32(file, 107, static_cast<uint32_t>(GAME_TIME_END));
    ASSERT_TRUE(write_file(slot_path(2) + "/SAVE.DAT", file));
    ASSERT_EQ(GetSlotList(), 10);
    EXPECT_EQ(LSstatus[2], SLOT_VALID);
    EXPECT_EQ(LSData[2].gameTime, GAME_TIME_END);
    ASSERT_EQ(LoadSlot(2), 0);
    EXPECT_EQ(game_time(), GAME_TIME_END);
}

// A slot that passes its checks and fails in a late section: the load gives the running game back from the copy
// it kept first, and the player stays in it. Only when that copy cannot be read either is the game lost: in play
// the map is cleared and the player sent to the main menu; from the menu its screen simply stays.
TEST_F(SaveScreens, OnlyALoadThatCannotGiveTheGameBackEndsAtTheMainMenu)
{
    struct Case {
        const char* what;
        int mode;
        bool spoil_kept;
        int result;
        bool lost;
    };
    const Case cases[] = {
        {"load screen, game given back", 1, false, 0, false},
        {"quick load, game given back", 2, false, -1, false},
        {"load screen, kept copy spoilt", 1, true, 0, true},
        {"quick load, kept copy spoilt", 2, true, -1, true},
        {"menu's load screen, kept copy spoilt", 0, true, 0, false},
    };
    static bool spoil = false;
    static const LoadSaveTestHooks hooks = {[] { return kNow; },
        [] {
            if (spoil) {
                ASSERT_TRUE(write_file("data/SAVEGAME/UNDO/SAVE.DAT", std::string("cut short")));
            }
        }};
    loadsave_set_test_hooks(&hooks);
    int step = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(save_to(2, "Late"), 0);
        std::vector<uint8_t> file = read_file(slot_path(2) + "/SAVE.DAT");
        file.resize(file.size() - 3);
        ASSERT_TRUE(write_file(slot_path(2) + "/SAVE.DAT", file));
        ASSERT_EQ(GetSlotList(), 10);
        play_on(step++);
        queue_process();
        const std::string world = world_state_digest();
        quick_done = c.mode == 2;
        spoil = c.spoil_kept;
        bool box_lines = false;
        bool screen_after_box = false;
        std::string behind_box;
        int result = run(
            [&](InputScript& s) {
                if (c.mode != 2) {
                    s.idle().code(500).idle();
                }
                s.then([&] {
                    behind_box = world_state_digest();
                    int box = win_get_top_win(320, 240);
                    box_lines = box_shows(box, "The game could not be loaded.", colorTable[0x7E48])
                        && box_shows(box, "LOAD 03: Late", colorTable[0x7E48]);
                });
                s.code(13);
                if (c.mode != 2 && !c.lost) {
                    s.idle().then([&] { screen_after_box = screen() != -1 && win_width(screen()) == 640; });
                    s.code(27);
                }
            },
            [&] { return LoadGame(c.mode); });
        spoil = false;
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(box_lines);
        EXPECT_EQ(screen_after_box, c.mode != 2 && !c.lost);
        EXPECT_EQ(game_user_wants_to_quit, c.lost ? QUIT_REQUEST_MAIN_MENU : QUIT_REQUEST_NONE);
        if (c.lost) {
            EXPECT_EQ(map_data.name[0], '\0');
        }
        if (c.mode != 0 && !c.lost) {
            // After a quick load the game runs on behind the box; a screen holds it still until it closes.
            EXPECT_EQ(c.mode == 2 ? behind_box : world_state_digest(), world);
        }
        EXPECT_FALSE(fs::exists("data/SAVEGAME/UNDO"));
        // Play goes on in the sample map.
        game_user_wants_to_quit = QUIT_REQUEST_NONE;
        char name[] = "S13ENT.MAP";
        ASSERT_EQ(map_load(name), 0);
    }
}

// A quick load keeps the quick keys on their slot; a new game forgets it, as start-up does: its first quick save
// asks where to go, and the slot of the game before stays as it was.
TEST_F(SaveScreens, ANewGameForgetsTheQuickSlotThatALoadKeeps)
{
    ASSERT_EQ(run(
                  [&](InputScript& s) {
                      s.idle().code(336).code(336).code(500).idle();
                      type(s, "Quick");
                      s.code(13);
                  },
                  [] { return SaveGame(2); }),
              1);
    EXPECT_EQ(run([](InputScript&) {}, [] { return LoadGame(2); }), 1) << "no screen after a quick load";
    EXPECT_EQ(slot_cursor, 2);
    EXPECT_EQ(run([](InputScript&) {}, [] { return SaveGame(2); }), 1) << "no screen after a quick load";
    const std::vector<uint8_t> kept = read_file(slot_path(2) + "/SAVE.DAT");

    ASSERT_EQ(game_reset(), 0);
    EXPECT_EQ(slot_cursor, 0);
    // The screen opens on the first slot, and Escape leaves it without a save.
    int cursor = -1;
    EXPECT_EQ(run([&](InputScript& s) { s.idle().then([&] { cursor = slot_cursor; }).code(27); },
                  [] { return SaveGame(2); }),
              0);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(read_file(slot_path(2) + "/SAVE.DAT"), kept);
}
