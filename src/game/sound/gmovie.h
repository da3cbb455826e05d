// Game movies: the fixed table of full-screen movies, played with fades, music handling, subtitles and a
// played flag kept with the saved game.
#pragma once

namespace drovane {

struct DB_FILE;

constexpr int MOVIE_COUNT = 14;

// Play flags of gmovie_play.
enum {
    GAME_MOVIE_FADE_IN = 0x01,  // fade the screen to black before
    GAME_MOVIE_FADE_OUT = 0x02, // fade in to the game palette after
    GAME_MOVIE_STOP_MUSIC = 0x04,
    GAME_MOVIE_PAUSE_MUSIC = 0x08,
};

extern const char* const movie_list[MOVIE_COUNT];

int gmovie_init();
void gmovie_reset();
void gmovie_exit();
// The 14 played flags as bytes; 0, or -1 unless all were written or read.
int gmovie_save(DB_FILE* stream);
int gmovie_load(DB_FILE* stream);
bool gmovie_has_been_played(int index);
// "text\<language>\cuts\<movie name>.SVE" in a static buffer.
char* gmovie_subtitle_func(const char* moviePath);
// 0, or -1 when the movie is missing or its window cannot be made.
int gmovie_play(int index, int flags);

} // namespace drovane
