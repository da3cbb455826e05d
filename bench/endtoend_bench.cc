// What a player waits for on the sample data set, each measured end to end in a fresh process: start-up to
// the main menu's first frame, a map change (a first visit, and a return to a map left earlier), a quick
// save (F6) and a quick load (F7) on the start map. Each reports its wall time, the CPU time of the process
// and the peak resident memory while it ran; the paced waits (the palette fades) are reported apart.
//
// Start-up runs twice: on the real clock, as a player meets it, fades included; and on a clock that lets every
// wait end at once, which leaves the engine's own work. The other operations run on a clock that moves only
// when the program waits, so "paced_ms" is exactly the time they would spend in paced waits (the fades the
// program would show); their wall and CPU time are the work alone.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/rules/roll.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse.h"
#include "game/shell/loadsave.h"
#include "game/shell/loadsave_local.h"
#include "game/shell/select.h"
#include "game/shell/selfrun.h"
#include "game/sound/gmovie.h"
#include "game/sound/gsound.h"
#include "game/sound/moviefx.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/bench_sdl_floor.h"
#include "support/input_driver.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The child process reads its operation and the sample set's directory from these.
constexpr const char* kChildEnv = "DROVANE_BENCH_E2E_CHILD";
constexpr const char* kDirEnv = "DROVANE_BENCH_E2E_DIR";
// A child that has not finished by then is stopped: a hang shows as an error, never as a stuck run.
constexpr unsigned kChildSeconds = 120;

char arg0[] = "drovane";
char* argv0[] = {arg0, nullptr};

const std::string& sample_dir()
{
    static std::unique_ptr<ScratchDir> dir;
    static bool built = false;
    if (dir == nullptr) {
        dir = std::make_unique<ScratchDir>();
        built = sample::sample_build(dir->path());
    }
    static const std::string none;
    return built ? dir->path() : none;
}

// The process's peak resident size in kB since it started or since the last reset_peak().
long peak_kb()
{
    long peak = -1;
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof(line), status) != nullptr) {
        std::sscanf(line, "VmHWM: %ld kB", &peak);
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return peak;
}

// Starts the peak again from the current resident size, so the peak read afterwards is the operation's own.
void reset_peak()
{
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (refs != nullptr) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

struct Measure {
    double wall_ms = 0;
    double cpu_ms = 0;
    double paced_ms = 0;
};

// Times op: wall and CPU time, and how far the fake clock (when there is one) moved while it ran.
bool measure(Measure& m, InputDriver* clock, const std::function<bool()>& op)
{
    uint32_t fake = clock != nullptr ? clock->now() : 0;
    auto wall = std::chrono::steady_clock::now();
    double cpu = bench_process_cpu_ms();
    bool ok = op();
    m.cpu_ms = bench_process_cpu_ms() - cpu;
    m.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    m.paced_ms = clock != nullptr ? clock->now() - fake : 0;
    return ok;
}

// Start-up as the program's main flow runs it, up to the main menu's first frame (the sample set has no logo
// or intro movie, so their calls only look for them); the menu loop returns after that frame on a quit
// request of 3.
bool start_to_menu()
{
    if (!autorun_mutex_create() || game_init("DROVANE", false, 0, 0, 1, argv0) == -1) {
        return false;
    }
    char** demos = nullptr;
    int demo_count = 0;
    if (selfrun_get_list(&demos, &demo_count) == 0 && demos != nullptr) {
        selfrun_free_list(&demos);
    }
    gmovie_play(0, GAME_MOVIE_FADE_IN);
    gmovie_play(2, 0);
    if (main_menu_create() != 0) {
        return false;
    }
    kb_clear();
    gsound_background_play_level_music("mainmenu", 11);
    main_menu_show(true);
    mouse_show();
    game_user_wants_to_quit = QUIT_REQUEST_PROGRAM;
    return main_menu_loop() == MAIN_MENU_EXIT && main_menu_is_shown();
}

// A new game standing on the start map, reached as the menu's "new game" reaches it, then a second of game
// loop frames; the clock moves only when the program waits.
bool new_game(InputDriver& input)
{
    input.set_tick_step(1);
    if (game_init("DROVANE", false, 0, 0, 1, argv0) == -1 || main_menu_create() != 0) {
        return false;
    }
    main_menu_show(true);
    main_menu_hide(true);
    main_menu_destroy();
    input.key_tap(SDL_SCANCODE_T);
    if (select_character() != 2) {
        return false;
    }
    gmovie_play(5, GAME_MOVIE_STOP_MUSIC);
    roll_set_seed(12345);
    main_load_new("S13Ent.map");
    mouse_show();
    main_game_paused = 0;
    scr_enable();
    input.set_tick_step(0);
    for (int n = 0; n < 60; n++) {
        input.advance(16);
        game_handle_input(get_input(), false);
        scripts_check_state();
        map_check_state();
        renderPresent();
    }
    return obj_dude != nullptr && map_data.name[0] != '\0';
}

// What the player sees after a map change or a load: the view drawn and presented once.
void show_frame()
{
    tile_refresh_display();
    renderPresent();
}

bool change_map(const char* name)
{
    char copy[MAP_NAME_SIZE];
    std::snprintf(copy, sizeof(copy), "%s", name);
    if (map_load(copy) != 0) {
        return false;
    }
    show_frame();
    return std::strcmp(map_data.name, name) == 0 && obj_dude != nullptr;
}

// The quick keys after a first quick save has chosen slot 1 on its screen.
void choose_quick_slot()
{
    slot_cursor = 0;
    quick_done = true;
}

bool quick_save()
{
    game_handle_input(KEY_CODE_F1 + 5, false);
    return std::filesystem::exists("data/SAVEGAME/SLOT01/SAVE.DAT");
}

bool quick_load()
{
    game_user_wants_to_quit = QUIT_REQUEST_NONE;
    game_handle_input(KEY_CODE_F1 + 6, false);
    show_frame();
    // The map comes back from the slot's copy, under the copy's name.
    return game_user_wants_to_quit == QUIT_REQUEST_NONE && obj_dude != nullptr
        && std::strncmp(map_data.name, "S13ENT.", 7) == 0;
}

// The child: runs one operation and prints "e2e WALL CPU PACED PEAK".
void Child(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    alarm(kChildSeconds);
    const char* dir = std::getenv(kDirEnv);
    const std::string op = std::getenv(kChildEnv);
    if (dir == nullptr || chdir(dir) != 0) {
        std::_Exit(2);
    }
    std::filesystem::remove_all("data/SAVEGAME");
    std::filesystem::remove_all("data/MAPS");
    win_set_system_error_box([](const char*) {});
    VXW95_isActive = true;
    Measure m;
    bool ok = false;
    if (op == "startup") {
        ok = measure(m, nullptr, start_to_menu);
    } else if (op == "startup_unpaced") {
        InputDriver input;
        input.set_tick_step(1);
        ok = measure(m, nullptr, start_to_menu);
    } else {
        InputDriver input;
        if (!new_game(input)) {
            std::_Exit(3);
        }
        if (op == "map_first") {
            reset_peak();
            ok = measure(m, &input, [] { return change_map("TEST.MAP"); });
        } else if (op == "map_return") {
            ok = change_map("TEST.MAP");
            reset_peak();
            ok = ok && measure(m, &input, [] { return change_map("S13ENT.MAP"); });
        } else if (op == "save") {
            choose_quick_slot();
            reset_peak();
            ok = measure(m, &input, quick_save);
        } else if (op == "load") {
            choose_quick_slot();
            ok = quick_save();
            // Something to undo: the player stands elsewhere when the load puts the saved game back.
            int tile = obj_dude->tile;
            obj_move_to_tile(obj_dude, tile + 2, obj_dude->elevation, nullptr);
            reset_peak();
            ok = ok && measure(m, &input, quick_load);
            ok = ok && obj_dude->tile == tile;
        }
    }
    if (!ok) {
        std::_Exit(4);
    }
    std::printf("e2e %.3f %.3f %.3f %ld\n", m.wall_ms, m.cpu_ms, m.paced_ms, peak_kb());
    std::fflush(stdout);
    std::_Exit(0);
    for (auto _ : state) {
    }
}
const bool child_registered =
    std::getenv(kChildEnv) != nullptr && benchmark::RegisterBenchmark("Child", Child) != nullptr;

// Runs the operation in a fresh process per iteration; the iteration time is the child's wall time.
void run_child(benchmark::State& state, const char* op)
{
    if (sample_dir().empty()) {
        state.SkipWithError("no sample set");
        return;
    }
    double cpu = 0, paced = 0;
    long peak = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 2);
            }
            close(out[0]);
            close(out[1]);
            setenv(kChildEnv, op, 1);
            setenv(kDirEnv, sample_dir().c_str(), 1);
            char filter[] = "--benchmark_filter=^Child$";
            char* args[] = {arg0, filter, nullptr};
            execv("/proc/self/exe", args);
            _exit(127);
        }
        close(out[1]);
        std::string text;
        char buffer[256];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof(buffer))) > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
        close(out[0]);
        int status = 0;
        bool ended = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        size_t at = text.find("e2e ");
        double wall = 0, c = 0, p = 0;
        long k = 0;
        if (!ended || at == std::string::npos || std::sscanf(text.c_str() + at, "e2e %lf %lf %lf %ld", &wall, &c, &p, &k) != 4) {
            state.SkipWithError(("the operation failed (status " + std::to_string(status) + "): " + text).c_str());
            return;
        }
        state.SetIterationTime(wall / 1000.0);
        cpu += c;
        paced += p;
        peak = std::max(peak, k);
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = benchmark::Counter(cpu / iterations);
    state.counters["paced_ms"] = benchmark::Counter(paced / iterations);
    state.counters["peak_MB"] = benchmark::Counter(static_cast<double>(peak) / 1024.0);
}

// What the player waits for at start-up: the paced fade calibration and the splash and menu fades included.
void BM_StartupToMainMenu(benchmark::State& state)
{
    run_child(state, "startup");
}
BENCHMARK(BM_StartupToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Start-up's own work: every paced wait ends at once.
void BM_StartupToMainMenuUnpaced(benchmark::State& state)
{
    run_child(state, "startup_unpaced");
}
BENCHMARK(BM_StartupToMainMenuUnpaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// From the start map to a map not visited yet: the map left is saved as a copy, the new one read from the
// archive, its scripts started, the view drawn and presented.
void BM_MapChangeFirstVisit(benchmark::State& state)
{
    run_child(state, "map_first");
}
BENCHMARK(BM_MapChangeFirstVisit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Back to a map left earlier: its saved copy is read instead of the archive's.
void BM_MapChangeReturn(benchmark::State& state)
{
    run_child(state, "map_return");
}
BENCHMARK(BM_MapChangeReturn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// F6 on the start map: the thumbnail, the map copy and every section written into slot 1 and synced.
void BM_QuickSave(benchmark::State& state)
{
    run_child(state, "save");
}
BENCHMARK(BM_QuickSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// F7: the slot checked whole, the running game set aside, the saved one read back and the view drawn.
void BM_QuickLoad(benchmark::State& state)
{
    run_child(state, "load");
}
BENCHMARK(BM_QuickLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor under start-up (tests/support/bench_sdl_floor.h).
BENCHMARK(BM_SDL_OpenWindowAndPresent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor under a save and a load: cp of the slot directory that the quick save wrote (its header, map
// copy and automap copy) into a fresh directory, synced, in one process as each operation above runs in one.
void BM_CpSavedSlot(benchmark::State& state)
{
    if (sample_dir().empty()) {
        state.SkipWithError("no sample set");
        return;
    }
    ScopedCwd cwd(sample_dir());
    if (!std::filesystem::exists("data/SAVEGAME/SLOT01/SAVE.DAT")) {
        state.SkipWithError("no slot: the quick save did not run first");
        return;
    }
    for (auto _ : state) {
        std::filesystem::remove_all("cp-copy");
        if (std::system("cp -r data/SAVEGAME/SLOT01 cp-copy && sync -f cp-copy") != 0) {
            state.SkipWithError("cp failed");
            return;
        }
    }
    std::filesystem::remove_all("cp-copy");
}
BENCHMARK(BM_CpSavedSlot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
