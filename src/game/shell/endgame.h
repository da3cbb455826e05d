// The end-game slideshow and closing movie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace drovane {

// The slides: a pan across the panorama, seven pictures chosen by global variables, a pan back; then
// global variable 299 is 0.
void endgame_slideshow();
// Plays the closing music, the closing movie by the player's gender and the credits, then asks for the
// main menu (quit request 2).
void endgame_movie();
// The story's end: the slides, then the closing movie, with the screen kept black between them.
void endgame_sequence();

// Direction 1 pans left to right, -1 right to left. A panorama no wider than the screen shows as a picture.
void endgame_pan_desert(int direction, const char* narration);
void endgame_display_image(int fid, const char* narration);
void endgame_load_voiceover(const char* narration);
// Loads "art\\intrface\\<base name>.pal" for the art when its base name has at most 8 characters.
void endgame_load_palette(int type, int index);
void endgame_show_subtitles();
void endgame_voiceover_callback();
void endgame_movie_callback();
void endgame_movie_bk_process();

// One pan across a panorama `width` pixels wide: the distance in steps, the width of each fade and the delay
// between steps.
struct EndgamePan {
    int distance = 0;
    int fade = 0;
    int delay = 16;
};

// The pan for a panorama and a narration of speech_ms milliseconds (0: none). Distance 0 means there is
// nothing to pan.
EndgamePan endgame_pan_plan(int width, int speech_ms);
// The brightness at a position, as a fraction of pan.fade: pan.fade when full, 0 when black.
int endgame_pan_level(const EndgamePan& pan, int position);
// The end time in milliseconds of each of count subtitles of these lengths in characters, spoken at
// seconds_per_char: each the sum of trunc(length x seconds_per_char x 1000) up to it.
void endgame_subtitle_end_times(const int* lengths, int count, double seconds_per_char, uint32_t* end_times);

// The subtitles of a narration's subtitle file held in memory: of each line with a ':', the text after the
// first one; lines without are left out. A line keeps at most 255 characters (the rest of a longer one is
// passed over), and only the first 50 subtitles count.
std::vector<std::string> endgame_read_subtitles(const unsigned char* data, size_t size);
// Draws a subtitle in the current font into a 640 x 480 picture: wrapped to 540 pixels, each line without its
// trailing blanks centred in white on black, the last one ending at the bottom row.
void endgame_draw_subtitle(const char* text, unsigned char* picture);

// Subtitles loaded for the current narration, and the text of one (null past the count).
int endgame_subtitle_count();
const char* endgame_subtitle_text(int index);
uint32_t endgame_subtitle_end_time(int index);

// The picture a step from 2 to 8 shows by the global variables, with its narration; -1 when it shows none.
int endgame_step_picture(int step, const char** narration);

// Test seam: frame runs once a frame of a picture or a pan, after it is drawn; null restores none.
struct EndgameTestHooks {
    void (*frame)();
};
void endgame_set_test_hooks(const EndgameTestHooks* hooks);

} // namespace drovane
