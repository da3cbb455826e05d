// One decision of the combat AI on a crowded elevation: 40 critters of two teams and 500 items lying about
// the 200 x 200 grid. The decision is the critter's choice of enemy (the combat list sorted by distance,
// perception tests) and of the nearest usable weapon on the ground (every item of the elevation listed
// and sorted by distance), the two walks a turn makes before it moves. Beside it: one A* search of the
// path finder on the same grid from the critter to the weapon it chose. Before timing, the weapon is
// checked against a plain scan for the nearest one in reach and the path against the hex distance.
// The budget for the decision is a 16 ms frame.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstring>
#include <vector>

#include "game/base/config.h"
#include "game/rules/combat.h"
#include "game/rules/combat_ai.h"
#include "game/rules/item.h"
#include "game/rules/stat.h"
#include "game/shell/gconfig.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "support/ai_writer.h"
#include "support/art_writer.h"
#include "support/object_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kCritterPid = 0x1000002;
constexpr int kKnifePid = 0x0000011;
constexpr int kStonePid = 0x0000012;
constexpr int kCritters = 40;
constexpr int kItems = 500;

struct Crowd {
    ObjectWorld world;
    std::vector<Object*> critters;
    Object* decider = nullptr;
    bool ready = false;

    Crowd()
    {
        AiPacketSpec packet;
        packet.name = "Fighter";
        packet.min_to_hit = 0;
        char first;
        char second;
        art_get_code(42, 1, &first, &second);
        if (!world.master.patch("data/ai.txt", ai_packets_text({packet}))
            || !world.master.patch("text/english/game/combatai.msg", ai_taunts_text(packet))
            || !world.critters.patch(std::string("art/critters/hmjmps") + first + second + ".frm",
                frm_bytes(frm_six_directions(1, 20, 40)))
            || !world.open()) {
            return;
        }
        config_set_string(&game_config, "system", "language", "english");
        if (combat_ai_init() != 0) {
            return;
        }
        Proto* proto = make(kCritterPid);
        proto->critter.fid = art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
        proto->critter.data.baseStats[STAT_PERCEPTION] = 8;
        Proto* knife = make(kKnifePid);
        knife->item.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
        knife->item.data.type = ITEM_TYPE_WEAPON;
        knife->item.data.weapon.animationCode = 1;
        knife->item.extendedFlags = 3;
        Proto* stone = make(kStonePid);
        stone->item.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
        stone->item.data.type = ITEM_TYPE_MISC;

        // A fixed scatter: critters on a ring of rows around the centre, items everywhere.
        unsigned seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
        };
        for (int i = 0; i < kCritters; i++) {
            Object* critter = nullptr;
            obj_new(&critter, proto->critter.fid, kCritterPid);
            int tile = (80 + next(40)) * 200 + 80 + next(40);
            obj_move_to_tile(critter, tile, 0, nullptr);
            critter->rotation = next(6);
            critter->data.critter.combat.team = i % 2;
            critter->data.critter.combat.whoHitMeCid = -1;
            critters.push_back(critter);
        }
        // Every second critter of team 1 has struck someone of team 0.
        for (int i = 1; i < kCritters; i += 4) {
            critters[i]->data.critter.combat.whoHitMe = critters[i - 1];
        }
        for (int i = 0; i < kItems; i++) {
            Object* item = nullptr;
            obj_pid_new(&item, i % 10 == 0 ? kKnifePid : kStonePid);
            obj_move_to_tile(item, next(200) * 200 + next(200), 0, nullptr);
        }
        decider = critters[0];
        // One knife is sure to lie in the decider's reach.
        Object* near = nullptr;
        obj_pid_new(&near, kKnifePid);
        obj_move_to_tile(near, tile_num_in_direction(decider->tile, 1, 9), 0, nullptr);
        combat_ai_begin(kCritters, critters.data());
        ready = true;
    }

    Proto* make(int pid)
    {
        Proto* proto = nullptr;
        proto_find_free_subnode(pid_type(pid), &proto);
        std::memset(proto, 0, static_cast<size_t>(proto_size(pid_type(pid))));
        proto->header.pid = pid;
        proto->header.messageId = -1;
        return proto;
    }

    // The nearest knife within perception + 5 hexes by a plain scan.
    Object* nearest_knife()
    {
        Object* best = nullptr;
        int range = stat_level(decider, STAT_PERCEPTION) + 5;
        for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
            if (object->pid == kKnifePid && obj_dist(decider, object) <= range
                && (best == nullptr || obj_dist(decider, object) < obj_dist(decider, best))) {
                best = object;
            }
        }
        return best;
    }
};

Crowd& crowd()
{
    static Crowd c;
    return c;
}

void BM_AiDecision(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    Object* knife = ai_search_environ(c.decider, ITEM_TYPE_WEAPON);
    Object* expected = c.nearest_knife();
    if (knife == nullptr || expected == nullptr || obj_dist(c.decider, knife) != obj_dist(c.decider, expected)) {
        state.SkipWithError("the weapon chosen is not the nearest one in reach");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ai_danger_source(c.decider));
        benchmark::DoNotOptimize(ai_search_environ(c.decider, ITEM_TYPE_WEAPON));
    }
}
BENCHMARK(BM_AiDecision)->Unit(benchmark::kMicrosecond);

void BM_PathToTheWeapon(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    Object* knife = ai_search_environ(c.decider, ITEM_TYPE_WEAPON);
    if (knife == nullptr) {
        state.SkipWithError("no weapon in reach");
        return;
    }
    unsigned char path[PATH_MAX_STEPS];
    int length = make_path(c.decider, c.decider->tile, knife->tile, path, 0);
    if (length < obj_dist(c.decider, knife)) {
        state.SkipWithError("the path is shorter than the hex distance");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(make_path(c.decider, c.decider->tile, knife->tile, path, 0));
    }
}
BENCHMARK(BM_PathToTheWeapon)->Unit(benchmark::kMicrosecond);

} // namespace
