// What a player waits for on the sample data set: start-up through the main menu's first frame, the memory
// the program holds once a new game stands on the start map, and one game-loop frame on that map. Each
// sits beside the least an SDL program of the same screen size pays for the same visible result.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "fps_limiter.h"
#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/rules/roll.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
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

// The child process of the memory benchmark finds the sample set's directory here.
constexpr const char* kMapChildEnv = "DROVANE_BENCH_MAP_CHILD";
constexpr const char* kStartMap = "S13Ent.map";

void use_dummy_drivers()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// The sample data set, built once per run.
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

double process_cpu_seconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

char arg0[] = "drovane";
char* argv0[] = {arg0, nullptr};

// Start-up as the program's main flow runs it up to the menu (the sample set has no logo or intro movie, so
// their calls only look for them); the menu loop returns after its first frame on a quit request of 3.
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
    bool language_filter = true;
    configGetBool(&game_config, "preferences", "language_filter", &language_filter);
    kb_clear();
    gsound_background_play_level_music("mainmenu", 11);
    main_menu_show(true);
    mouse_show();
    game_user_wants_to_quit = QUIT_REQUEST_PROGRAM;
    return main_menu_loop() == MAIN_MENU_EXIT && main_menu_is_shown();
}

void leave_from_menu()
{
    mouse_hide();
    main_menu_hide(false);
    main_menu_destroy();
    gsound_background_stop();
    game_user_wants_to_quit = QUIT_REQUEST_NONE;
    gmouse_exit();
    game_exit();
    autorun_mutex_destroy();
    text_remove_manager(100);
    moviefx_forget();
}

void run_startup(benchmark::State& state, bool real_clock)
{
    use_dummy_drivers();
    if (sample_dir().empty()) {
        state.SkipWithError("no sample set");
        return;
    }
    ScopedCwd cwd(sample_dir());
    win_set_system_error_box([](const char*) {});
    VXW95_isActive = true;
    double cpu_total = 0;
    for (auto _ : state) {
        // With the fake clock every paced wait (the fade calibration, the fades) ends at once.
        std::unique_ptr<InputDriver> driver;
        if (!real_clock) {
            driver = std::make_unique<InputDriver>();
            driver->set_tick_step(1);
        }
        auto wall = std::chrono::steady_clock::now();
        double cpu = process_cpu_seconds();
        bool ok = start_to_menu();
        cpu_total += process_cpu_seconds() - cpu;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
        leave_from_menu();
        if (!ok) {
            state.SkipWithError("the menu did not come up");
            break;
        }
    }
    win_set_system_error_box(nullptr);
    state.counters["cpu_ms"] = benchmark::Counter(cpu_total * 1000.0 / static_cast<double>(state.iterations()));
}

// What the player waits for: the paced fade calibration and fades included.
void BM_StartupToMainMenu(benchmark::State& state)
{
    run_startup(state, true);
}
BENCHMARK(BM_StartupToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The engine's own work: the paced waits end at once (the fades still take their measured steps).
void BM_StartupToMainMenuUnpaced(benchmark::State& state)
{
    run_startup(state, false);
}
BENCHMARK(BM_StartupToMainMenuUnpaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor under start-up (tests/support/bench_sdl_floor.h).
BENCHMARK(BM_SDL_OpenWindowAndPresent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A new game on the start map as the menu's "new game" reaches it: start-up, the menu, the first ready-made
// character taken on the selection screen, the start map loaded and the game loop running. The clock is
// fake, so the paced waits end at once; frames advance it by 16 ms as a 60 Hz loop would.
struct SampleGame {
    InputDriver input;
    bool ready = false;

    SampleGame()
    {
        input.set_tick_step(1);
        win_set_system_error_box([](const char*) {});
        if (game_init("DROVANE", false, 0, 0, 1, argv0) == -1) {
            return;
        }
        if (main_menu_create() != 0) {
            return;
        }
        main_menu_show(true);
        main_menu_hide(true);
        main_menu_destroy();
        input.key_tap(SDL_SCANCODE_T);
        if (select_character() != 2) {
            return;
        }
        gmovie_play(5, GAME_MOVIE_STOP_MUSIC);
        roll_set_seed(12345);
        main_load_new(kStartMap);
        mouse_show();
        main_game_paused = 0;
        scr_enable();
        input.set_tick_step(0);
        ready = obj_dude != nullptr && map_data.name[0] != '\0';
    }
    ~SampleGame()
    {
        scr_disable();
        if (obj_dude != nullptr) {
            obj_turn_off(obj_dude, nullptr);
        }
        map_exit();
        gmouse_exit();
        game_exit();
        text_remove_manager(100);
        moviefx_forget();
        win_set_system_error_box(nullptr);
    }

    // One pass of the game loop without its pacing. The pointer sweeps over the map so that the game mouse
    // looks for what lies under it each frame; the whole map and the bar are drawn again, as when the view
    // scrolls or the player walks across the screen.
    void frame(int n)
    {
        input.advance(16);
        mouse_set_position(40 + (n * 7) % 560, 40 + (n * 5) % 300);
        game_handle_input(get_input(), false);
        scripts_check_state();
        map_check_state();
        main_game_paused = 0;
        tile_refresh_display();
        intface_redraw();
        renderPresent();
    }
};

// The child of the memory benchmark: reaches the map, plays a second of frames, and prints its peak and
// current resident sizes in kB.
void MapChild(benchmark::State& state)
{
    use_dummy_drivers();
    const char* dir = std::getenv(kMapChildEnv);
    if (dir == nullptr || chdir(dir) != 0) {
        std::_Exit(2);
    }
    long peak = -1, now = -1;
    {
        SampleGame game;
        if (!game.ready) {
            std::_Exit(3);
        }
        for (int n = 0; n < 60; n++) {
            game.frame(n);
        }
        FILE* status = std::fopen("/proc/self/status", "r");
        char line[256];
        while (status != nullptr && std::fgets(line, sizeof(line), status) != nullptr) {
            std::sscanf(line, "VmHWM: %ld kB", &peak);
            std::sscanf(line, "VmRSS: %ld kB", &now);
        }
        if (status != nullptr) {
            std::fclose(status);
        }
    }
    std::printf("rss %ld %ld\n", peak, now);
    std::fflush(stdout);
    std::_Exit(0);
    for (auto _ : state) {
    }
}
const bool map_child_registered =
    std::getenv(kMapChildEnv) != nullptr && benchmark::RegisterBenchmark("MapChild", MapChild) != nullptr;

// Peak resident memory of a fresh process that stands on the start map, read from its own /proc status
// (VmHWM) and checked against the kernel's account of the ended child.
void BM_ResidentMemoryInSampleMap(benchmark::State& state)
{
    if (sample_dir().empty()) {
        state.SkipWithError("no sample set");
        return;
    }
    long peak = -1, now = -1, maxrss = -1;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        auto wall = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 2);
            }
            close(out[0]);
            close(out[1]);
            setenv(kMapChildEnv, sample_dir().c_str(), 1);
            char filter[] = "--benchmark_filter=^MapChild$";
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
        rusage usage {};
        bool ended = pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
        size_t at = text.find("rss ");
        if (!ended || at == std::string::npos || std::sscanf(text.c_str() + at, "rss %ld %ld", &peak, &now) != 2) {
            state.SkipWithError(("the child did not reach the map: " + text).c_str());
            return;
        }
        maxrss = usage.ru_maxrss;
    }
    state.counters["peak_rss_MB"] = benchmark::Counter(static_cast<double>(peak) / 1024.0);
    state.counters["rss_MB"] = benchmark::Counter(static_cast<double>(now) / 1024.0);
    state.counters["maxrss_MB"] = benchmark::Counter(static_cast<double>(maxrss) / 1024.0);
}
BENCHMARK(BM_ResidentMemoryInSampleMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// What the renderer's target shows now.
std::vector<uint32_t> shown_frame()
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(gSdlRenderer, &w, &h);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    SDL_Rect all {0, 0, w, h};
    SDL_RenderSetLogicalSize(gSdlRenderer, 0, 0);
    SDL_RenderReadPixels(gSdlRenderer, &all, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4);
    SDL_RenderSetLogicalSize(gSdlRenderer, screenGetWidth(), screenGetHeight());
    return out;
}

// The reference: the 8-bit screen blitted whole into a surface of the texture's format, uploaded and
// presented, on the engine's own renderer and texture.
struct BlitPresent {
    SDL_Surface* target = nullptr;
    BlitPresent()
    {
        Uint32 format = 0;
        int w = 0, h = 0;
        SDL_QueryTexture(gSdlTexture, &format, nullptr, &w, &h);
        target = SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format);
    }
    ~BlitPresent()
    {
        SDL_FreeSurface(target);
    }
    bool present() const
    {
        if (target == nullptr || SDL_BlitSurface(gSdlSurface, nullptr, target, nullptr) != 0) {
            return false;
        }
        SDL_UpdateTexture(gSdlTexture, nullptr, target->pixels, target->pitch);
        SDL_RenderCopy(gSdlRenderer, gSdlTexture, nullptr, nullptr);
        SDL_RenderPresent(gSdlRenderer);
        return true;
    }
};

// The game's frame shows what a plain blit of the screen shows (the blit then drawing over a different
// picture), so both sides present the same pixels.
bool frames_agree(SampleGame& game)
{
    game.frame(0);
    std::vector<uint32_t> engine = shown_frame();
    std::vector<unsigned char> saved(static_cast<unsigned char*>(gSdlSurface->pixels),
                                     static_cast<unsigned char*>(gSdlSurface->pixels) + gSdlSurface->pitch * gSdlSurface->h);
    std::memset(gSdlSurface->pixels, 1, saved.size());
    BlitPresent blit;
    blit.present();
    std::vector<uint32_t> other = shown_frame();
    std::memcpy(gSdlSurface->pixels, saved.data(), saved.size());
    blit.present();
    std::vector<uint32_t> reference = shown_frame();
    return !engine.empty() && engine == reference && other != engine;
}

void BM_GameLoopFrameOnSampleMap(benchmark::State& state)
{
    use_dummy_drivers();
    if (sample_dir().empty()) {
        state.SkipWithError("no sample set");
        return;
    }
    ScopedCwd cwd(sample_dir());
    SampleGame game;
    if (!game.ready) {
        state.SkipWithError("the game did not reach the map");
        return;
    }
    if (!frames_agree(game)) {
        state.SkipWithError("the frames differ");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        game.frame(n++);
    }
}
BENCHMARK(BM_GameLoopFrameOnSampleMap)->Unit(benchmark::kMillisecond);

// The reference frame: a full-screen SDL blit of the same 8-bit screen and a present of the same size.
void BM_SDL_BlitScreenAndPresent(benchmark::State& state)
{
    use_dummy_drivers();
    if (sample_dir().empty()) {
        state.SkipWithError("no sample set");
        return;
    }
    ScopedCwd cwd(sample_dir());
    SampleGame game;
    if (!game.ready || !frames_agree(game)) {
        state.SkipWithError("the frames differ");
        return;
    }
    BlitPresent blit;
    for (auto _ : state) {
        if (!blit.present()) {
            state.SkipWithError("the blit failed");
            break;
        }
    }
}
BENCHMARK(BM_SDL_BlitScreenAndPresent)->Unit(benchmark::kMillisecond);

} // namespace
