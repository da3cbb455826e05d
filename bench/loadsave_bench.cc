// Saving and loading a game with 20 map copies of 500 KB on the sample data set, beside copying the same
// files with cp in the same run: a save writes each copy into a new slot directory and syncs it, a load
// copies them back and reads the current map, so cp of the copies is the floor both stand on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/game.h"
#include "game/base/game_shared.h"
#include "game/shell/game_main.h"
#include "game/shell/loadsave.h"
#include "game/sound/gsound.h"
#include "game/sound/moviefx.h"
#include "game/world/map.h"
#include "plib/db/db.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/input_driver.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

namespace fs = std::filesystem;

constexpr int kCopies = 20;
constexpr size_t kCopySize = 500 * 1024;

// The game on the sample map with 19 more map copies of 500 KB in "MAPS" beside the map's own.
class Game {
public:
    Game()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!sample::sample_build(dir_.path())) {
            return;
        }
        cwd_ = std::make_unique<ScopedCwd>(dir_.path());
        win_set_system_error_box([](const char*) {});
        moviefx_forget();
        input_.set_tick_step(1);
        static char arg0[] = "drovane";
        static char* argv[] = {arg0, nullptr};
        if (game_init("DROVANE", false, 0, 0, 1, argv) != 0) {
            return;
        }
        input_.set_tick_step(0);
        gsound_background_disable();
        char name[] = "S13ENT.MAP";
        if (map_load(name) != 0) {
            return;
        }
        std::vector<char> bytes(kCopySize);
        for (size_t i = 0; i < bytes.size(); i++) {
            bytes[i] = static_cast<char>(i * 131 + i / 4096);
        }
        // Written through the archive layer, which indexes the patch files it makes, as the game's own saves do.
        for (int i = 1; i < kCopies; i++) {
            char path[64];
            std::snprintf(path, sizeof(path), "MAPS\\BIG%02d.SAV", i);
            DB_FILE* file = db_fopen(path, "wb");
            if (file == nullptr) {
                return;
            }
            bool whole = db_fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            db_fclose(file);
            if (!whole) {
                return;
            }
        }
        slot_cursor = 0;
        std::snprintf(LSData[0].description, sizeof(LSData[0].description), "bench");
        ready_ = SaveSlot() == 0;
    }
    ~Game()
    {
        if (cwd_ != nullptr) {
            game_user_wants_to_quit = 0;
            game_exit();
            text_remove_manager(100);
        }
    }
    bool ready() const { return ready_; }

private:
    ScratchDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
    InputDriver input_;
    bool ready_ = false;
};

Game& game()
{
    static Game instance;
    return instance;
}

void BM_SaveSlot(benchmark::State& state)
{
    if (!game().ready()) {
        state.SkipWithError("the sample game did not start");
        return;
    }
    for (auto _ : state) {
        if (SaveSlot() != 0) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCopies * static_cast<int64_t>(kCopySize));
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadSlot(benchmark::State& state)
{
    if (!game().ready()) {
        state.SkipWithError("the sample game did not start");
        return;
    }
    for (auto _ : state) {
        if (LoadSlot(0) != 0) {
            state.SkipWithError("the load failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCopies * static_cast<int64_t>(kCopySize));
}
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: cp of the same map copies into a fresh directory, then sync, as the save makes them durable.
void BM_CpMapCopies(benchmark::State& state)
{
    if (!game().ready()) {
        state.SkipWithError("the sample game did not start");
        return;
    }
    for (auto _ : state) {
        fs::remove_all("cp-copy");
        if (std::system("mkdir cp-copy && cp data/MAPS/*.SAV cp-copy/ && sync -f cp-copy") != 0) {
            state.SkipWithError("cp failed");
            return;
        }
    }
    fs::remove_all("cp-copy");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCopies * static_cast<int64_t>(kCopySize));
}
BENCHMARK(BM_CpMapCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
