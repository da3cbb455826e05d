// Movie palette effects: fades of a movie's palette towards or away from a colour over given frames,
// read from a configuration file beside the movie.
#pragma once

namespace drovane {

struct MovieEffect {
    int startFrame;
    int endFrame;
    int steps;
    unsigned char fadeType; // 1 in, 2 out
    unsigned char r;
    unsigned char g;
    unsigned char b;
    MovieEffect* next;
};

enum {
    MOVIE_EFFECT_FADE_IN = 1,
    MOVIE_EFFECT_FADE_OUT = 2,
};

// 0, or -1 when already initialised.
int moviefx_init();
void moviefx_reset();
void moviefx_exit();
// Back to the state before moviefx_init, which moviefx_exit keeps: for tests that start the game more than once
// in one process.
void moviefx_forget();
// Reads "<movie path without extension>.cfg"; 0 with effects installed, -1 when there are none.
int moviefx_start(const char* moviePath);
int moviefx_stop();
// The movie player's per-frame callback and palette function while effects are active.
int moviefx_callback_func(int frame);
void moviefx_palette_func(const unsigned char* palette, int first, int last);

} // namespace drovane
