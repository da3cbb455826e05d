// Movie palette effects.
// Up the layers: movie fades go through the world's palette.
#include "game/sound/moviefx.h"

#include "compat.h"
#include "game/base/config.h"
#include "game/world/palette.h"
#include "int/movie.h"
#include "movie_lib.h"
#include "plib/vxw/memory.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace drovane {

namespace {

// More effects than any movie has frames to show them on: a hostile count asks for no more memory.
constexpr int kMaxEffects = 10000;

bool moviefx_initialized = false;
MovieEffect* moviefx_effects_list = nullptr;
bool inside_fade = false;
unsigned char source_palette[768];

void moviefx_clear()
{
    movieSetCallback(nullptr);
    movieSetPaletteFunc(nullptr);
    while (moviefx_effects_list != nullptr) {
        MovieEffect* next = moviefx_effects_list->next;
        mem_free(moviefx_effects_list);
        moviefx_effects_list = next;
    }
    inside_fade = false;
    std::memset(source_palette, 0, sizeof(source_palette));
}

void moviefx_read_effect(Config* config, int frame)
{
    char section[16];
    std::snprintf(section, sizeof(section), "%d", frame);
    char* type = nullptr;
    if (!config_get_string(config, section, "fade_type", &type)) {
        return;
    }
    unsigned char fadeType;
    if (compat_stricmp(type, "in") == 0) {
        fadeType = MOVIE_EFFECT_FADE_IN;
    } else if (compat_stricmp(type, "out") == 0) {
        fadeType = MOVIE_EFFECT_FADE_OUT;
    } else {
        return;
    }
    int color[3];
    int steps = 0;
    if (!config_get_values(config, section, "fade_color", color, 3)
        || !config_get_value(config, section, "fade_steps", &steps)) {
        return;
    }
    MovieEffect* effect = static_cast<MovieEffect*>(mem_malloc(sizeof(MovieEffect)));
    if (effect == nullptr) {
        return;
    }
    effect->startFrame = frame;
    // Frame numbers come from the file: an effect reaching past the last int frame ends there.
    long long end = static_cast<long long>(frame) + steps - 1;
    effect->endFrame = static_cast<int>(std::clamp<long long>(end, INT_MIN, INT_MAX));
    effect->steps = steps;
    effect->fadeType = fadeType;
    effect->r = static_cast<unsigned char>(color[0]);
    effect->g = static_cast<unsigned char>(color[1]);
    effect->b = static_cast<unsigned char>(color[2]);
    effect->next = moviefx_effects_list;
    moviefx_effects_list = effect;
    if (frame <= 1) {
        inside_fade = true;
    }
}

} // namespace

int moviefx_init()
{
    if (moviefx_initialized) {
        return -1;
    }
    std::memset(source_palette, 0, sizeof(source_palette));
    moviefx_initialized = true;
    return 0;
}

void moviefx_reset()
{
    if (moviefx_initialized) {
        moviefx_clear();
    }
}

void moviefx_exit()
{
    if (moviefx_initialized) {
        moviefx_clear();
    }
}

void moviefx_forget()
{
    moviefx_exit();
    moviefx_initialized = false;
}

int moviefx_start(const char* moviePath)
{
    if (!moviefx_initialized) {
        return -1;
    }
    moviefx_clear();
    if (moviePath == nullptr) {
        return -1;
    }
    Config config;
    if (!config_init(&config)) {
        return -1;
    }
    std::string path = moviePath;
    size_t dot = path.rfind('.');
    if (dot != std::string::npos) {
        path.resize(dot);
    }
    path += ".cfg";
    int total = 0;
    if (!config_load(&config, path.c_str(), true) || !config_get_value(&config, "info", "total_effects", &total)
        || total <= 0 || total > kMaxEffects) {
        config_exit(&config);
        return -1;
    }
    std::vector<int> frames(static_cast<size_t>(total));
    bool ok = total < 2 ? config_get_value(&config, "info", "effect_frames", frames.data())
                        : config_get_values(&config, "info", "effect_frames", frames.data(), total);
    if (!ok) {
        config_exit(&config);
        return -1;
    }
    for (int frame : frames) {
        moviefx_read_effect(&config, frame);
    }
    config_exit(&config);
    if (moviefx_effects_list == nullptr) {
        return -1;
    }
    movieSetCallback(moviefx_callback_func);
    movieSetPaletteFunc(moviefx_palette_func);
    return 0;
}

int moviefx_stop()
{
    if (moviefx_initialized) {
        moviefx_clear();
    }
    return 0;
}

int moviefx_callback_func(int frame)
{
    MovieEffect* effect = moviefx_effects_list;
    // Counted from the start, so that an effect of no steps at the first int frame covers none.
    while (effect != nullptr
        && !(effect->startFrame <= frame && static_cast<long long>(frame) - effect->startFrame < effect->steps)) {
        effect = effect->next;
    }
    if (effect == nullptr) {
        inside_fade = false;
        return 0;
    }
    // Wide enough for a fade of millions of steps.
    long long step = static_cast<long long>(frame) - effect->startFrame + 1;
    unsigned char palette[768];
    const int colour[3] = { effect->r, effect->g, effect->b };
    for (int i = 0; i < 768; i++) {
        long long s = source_palette[i];
        long long c = colour[i % 3];
        long long v = effect->fadeType == MOVIE_EFFECT_FADE_IN ? c - (c - s) * step / effect->steps
                                                               : s - (s - c) * step / effect->steps;
        palette[i] = static_cast<unsigned char>(v);
    }
    palette_set_to(palette);
    inside_fade = true;
    return 1;
}

void moviefx_palette_func(const unsigned char* palette, int first, int last)
{
    if (palette == nullptr || first < 0 || last > 255 || first > last) {
        return;
    }
    std::memcpy(source_palette + first * 3, palette, static_cast<size_t>(last - first + 1) * 3);
    if (!inside_fade) {
        palette_set_entries(palette, first, last);
        return;
    }
    // The movie sends a frame's colours before it shows the frame; inside a fade they reach the screen through
    // the fade now, or that frame would show in whatever palette was up before (at start-up, the splash's).
    int frame = 0;
    if (moviePlaying()) {
        _MVE_rmFrameCounts(&frame, nullptr);
        if (moviefx_callback_func(frame) == 0) {
            palette_set_entries(palette, first, last);
        }
    }
}

} // namespace drovane
