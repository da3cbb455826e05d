// Saved script state: the first byte gives the number of game global variables (0 to 31); the rest is the
// scripts' save section at both of its positions (the variables as big-endian words, then the warning byte),
// then timed script event payloads (the script, its fixed parameter). The target reads the bytes on its own.
// The first section loads exactly when it is whole, and the variables and the warning byte then hold its
// values; refused, they keep the ones they had. The second loads exactly when it is whole too and changes
// nothing. Each payload loads exactly when its 8 bytes are there, and holds their values. Written back as a save
// stores them (the section twice, then the payloads), the bytes equal the input's but for what the load sets:
// the second section is written as the first (its values are read and dropped), and the bytes after the last
// whole payload are not written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/bytes.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

test::ObjectWorld* world = nullptr;
constexpr int MOST_GLOBALS = 31;
int globals[MOST_GLOBALS];
// What the variables and the warning byte hold before each input: none of them is read from anywhere.
constexpr int BEFORE = 0x5A5A0000;
constexpr uint8_t WARNING_BEFORE = 0xA5;

void fail(const char* what)
{
    std::fprintf(stderr, "script_state_fuzz: %s\n", what);
    std::abort();
}

struct Words {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    size_t left() const { return size - at; }
    int word()
    {
        const uint8_t* p = data + at;
        at += 4;
        return static_cast<int>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
            | static_cast<uint32_t>(p[2]) << 8 | p[3]);
    }
};

struct State {
    std::vector<int> vars;
    uint8_t warning;
};

// One section, when the bytes hold it whole.
bool read_state(Words& in, int count, State& out)
{
    if (in.left() < static_cast<size_t>(count) * 4 + 1)
        return false;
    out.vars.clear();
    for (int i = 0; i < count; i++)
        out.vars.push_back(in.word());
    out.warning = in.data[in.at++];
    return true;
}

void expect_state(const State& want, const char* what)
{
    for (size_t i = 0; i < want.vars.size(); i++) {
        if (game_global_vars[i] != want.vars[i])
            fail(what);
    }
    if (water_movie_play_flag != want.warning)
        fail(what);
}

void put_state(std::vector<uint8_t>& out, const State& state)
{
    for (int word : state.vars)
        test::put_be32(out, static_cast<uint32_t>(word));
    out.push_back(state.warning);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // First: it puts the scratch files, the world's among them, on a memory file system where there is one.
    test::fuzz_dir();
    world = &test::fuzz_object_world();
    game_global_vars = globals;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int count = data[0] % (MOST_GLOBALS + 1);
    num_game_global_vars = count;
    State before{std::vector<int>(static_cast<size_t>(count)), WARNING_BEFORE};
    for (int i = 0; i < count; i++) {
        before.vars[static_cast<size_t>(i)] = BEFORE + i;
        globals[i] = BEFORE + i;
    }
    water_movie_play_flag = WARNING_BEFORE;
    if (!world->master.patch("state.dat", std::vector<uint8_t>(data + 1, data + size)))
        fail("the input could not be written");
    DB_FILE* stream = db_fopen("state.dat", "rb");
    if (stream == nullptr)
        fail("the input could not be opened");

    Words in{data + 1, size - 1};
    State first = before;
    State second;
    bool first_whole = read_state(in, count, first);
    if ((scr_game_load(stream) == 0) != first_whole)
        fail(first_whole ? "a whole first section was refused" : "a cut first section loaded");
    State now = first_whole ? first : before;
    expect_state(now, first_whole ? "the variables differ from the section's" : "a refused section changed them");
    std::vector<uint8_t> want;
    put_state(want, now);
    put_state(want, now);
    std::vector<void*> payloads;
    if (first_whole) {
        bool second_whole = read_state(in, count, second);
        if ((scr_game_load2(stream) == 0) != second_whole)
            fail(second_whole ? "a whole second section was refused" : "a cut second section loaded");
        expect_state(now, "the second section changed the variables");
        while (second_whole) {
            void* payload = nullptr;
            int rc = script_q_load(stream, &payload);
            if ((rc == 0) != (in.left() >= 8))
                fail(rc == 0 ? "a cut timer payload loaded" : "a whole timer payload was refused");
            if (rc != 0) {
                if (payload != nullptr)
                    fail("a refused payload was handed out");
                break;
            }
            int sid = in.word();
            int param = in.word();
            const auto* timer = static_cast<const ScriptTimerEvent*>(payload);
            if (timer == nullptr || timer->sid != sid || timer->fixed_param != param)
                fail("a timer payload differs from its bytes");
            test::put_be32(want, static_cast<uint32_t>(sid));
            test::put_be32(want, static_cast<uint32_t>(param));
            payloads.push_back(payload);
        }
    }
    db_fclose(stream);

    DB_FILE* out = db_fopen("again.dat", "wb");
    if (out == nullptr)
        fail("the output could not be opened");
    bool wrote = scr_game_save(out) == 0 && scr_game_save(out) == 0;
    for (void* payload : payloads)
        wrote = wrote && script_q_save(out, payload) == 0;
    db_fclose(out);
    for (void* payload : payloads)
        mem_free(payload);
    std::vector<uint8_t> got;
    if (!wrote || !db_read_file("again.dat", &got))
        fail("the state could not be written");
    if (got != want)
        fail("the written state differs from the input's");
    return 0;
}
