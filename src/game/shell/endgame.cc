// The end-game slideshow and closing movie.
#include "game/shell/endgame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fps_limiter.h"
#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/rules/stat.h"
#include "game/shell/credits.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse.h"
#include "game/shell/text_object.h"
#include "game/sound/gmovie.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "int/sound.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/db/db_reader.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Plays a pan over a wide panorama, up to seven still pictures picked by global variables, and the
// pan back, then, for the full sequence, music, a movie and the credits. The slides share one
// picture window over a black backdrop, made and deleted by endgame_run_slideshow, and one set of
// speech and subtitle state, which endgame_load_voiceover refills for each slide shown. Speech is
// loaded first and started later, when the picture is visible. The sound callbacks just set flags;
// the still-picture loop and a background process read those flags and act on them.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
constexpr int kMaxSubtitles = 50;
constexpr size_t kSubtitleLineMax = 255;
constexpr int kSubtitleWidth = 540;
constexpr int kPanoramaArt = 327;
constexpr int kEndGlobal = 299;
// Milliseconds a still picture stays up when it has neither speech nor subtitles to end it.
constexpr uint32_t kSilentLimit = 3000;
// Reading pace used when there is no speech to time the text by: a line of 40 characters stays for
// 3.2 seconds.
constexpr double kSilentSecondsPerChar = 0.08;
const char* const kClosingMusic[2] = {"endmus1", "endmus2"};

// What the slides test on their global variables.
enum EndgameTest {
    ENDGAME_ALWAYS,
    ENDGAME_ZERO,
    ENDGAME_NONZERO,
    ENDGAME_EQUAL,    // the variable equals value (1 or 2)
    ENDGAME_MASK,     // the variable has a bit of value
    ENDGAME_ABOVE,    // the variable is above the variable numbered value
};

// One row of the slide table. The meaning of value depends on the test: a number to compare with,
// a bit mask, or the number of a second variable.
struct EndgameCondition {
    EndgameTest test;
    int var;
    int value;
    int art;
    const char* narration;
};

// The seven picture steps; the first condition that holds gives the picture. A step without an
// ENDGAME_ALWAYS entry may show nothing.
const std::vector<EndgameCondition> kSteps[7] = {
    {{ENDGAME_EQUAL, 308, 1, 314, "nar_2a"}, {ENDGAME_EQUAL, 308, 2, 315, "nar_2b"}},
    {{ENDGAME_NONZERO, 315, 0, 316, "nar_3"}},
    {{ENDGAME_MASK, 322, 1, 317, "nar_4b"}, {ENDGAME_ALWAYS, 0, 0, 311, "nar_4"}},
    {{ENDGAME_ABOVE, 329, 336, 318, "nar_5"}},
    {{ENDGAME_ZERO, 343, 0, 312, "nar_6"}, {ENDGAME_ALWAYS, 0, 0, 319, "nar_6b"}},
    {{ENDGAME_MASK, 350, 2, 320, "nar_7"}},
    {{ENDGAME_EQUAL, 357, 2, 321, "nar_8b"}, {ENDGAME_ALWAYS, 0, 0, 313, "nar_8"}},
};
// The opening pan's narration by this variable; the closing pan's is fixed.
constexpr int kPanNarrationVar = 301;

int endgame_window = -1;
int endgame_picture_window = -1;
// Pixels of the picture window, fetched with win_get_buf; set back to null once that window is
// deleted.
unsigned char* endgame_picture_buf = nullptr;
char endgame_subtitle_path[260];

// Subtitles of the slide being shown. text and end run in parallel, end holding the milliseconds
// from start at which a line gives way to the next; total is the number of characters in the lines
// together.
struct Subtitles {
    std::vector<std::string> text;
    std::vector<uint32_t> end;
    int total = 0;
    int current = 0;
    uint32_t start = 0;
};
Subtitles endgame_subtitles;
bool endgame_subtitles_enabled = false;
// Set just when at least one line was read. Without it endgame_show_subtitles does not report that
// the subtitles are done.
bool endgame_subtitles_loaded = false;
bool endgame_subtitles_done = false;
bool endgame_narration_loaded = false;
bool endgame_narration_done = false;
// Set when the first closing piece ends and polled by endgame_movie_bk_process, which does the
// actual change of music.
bool endgame_music_done = false;
const EndgameTestHooks* endgame_hooks = nullptr;

void endgame_speech_done(void*, int)
{
    endgame_voiceover_callback();
}

void endgame_music_finished(void*, int)
{
    endgame_movie_callback();
}

void endgame_free_subtitles()
{
    endgame_subtitles = Subtitles();
    endgame_subtitles_loaded = false;
}

// A language names a folder of the subtitle path: a plain name only.
bool endgame_language_is_plain(const char* language)
{
    // The 32-character limit also keeps the finished folder path well within
    // endgame_subtitle_path.
    if (language == nullptr || language[0] == '\0' || std::strlen(language) > 32) {
        return false;
    }
    for (const char* p = language; *p != '\0'; p++) {
        // The cast matters because isalnum is undefined for negative char values. Dots, slashes
        // and backslashes fail here, so the name cannot lead out of its folder.
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_' && *p != '-') {
            return false;
        }
    }
    return true;
}

bool endgame_condition_holds(const EndgameCondition& c)
{
    // ENDGAME_ALWAYS rows carry a dummy variable number, so the variable is not read for them.
    int v = c.test == ENDGAME_ALWAYS ? 0 : game_get_global_var(c.var);
    switch (c.test) {
    case ENDGAME_ALWAYS:
        return true;
    case ENDGAME_ZERO:
        return v == 0;
    case ENDGAME_NONZERO:
        return v != 0;
    case ENDGAME_EQUAL:
        return v == c.value;
    case ENDGAME_MASK:
        return (v & c.value) != 0;
    case ENDGAME_ABOVE:
        return v > game_get_global_var(c.value);
    }
    return false;
}

void endgame_frame_done()
{
    if (endgame_hooks != nullptr && endgame_hooks->frame != nullptr) {
        endgame_hooks->frame();
    }
}

// Copies the frame centred into the 640 x 480 picture, clipped, over black.
void endgame_copy_centred(const unsigned char* data, int width, int height, int pitch, unsigned char* dest)
{
    buf_fill(dest, kPictureWidth, kPictureHeight, kPictureWidth, colorTable[0]);
    int w = std::min(width, kPictureWidth);
    int h = std::min(height, kPictureHeight);
    // Art larger than the picture loses equal margins: 800 x 600 is read from (80, 60). Smaller
    // art is placed inward instead: 320 x 200 lands at (160, 140).
    int src_x = (width - w) / 2;
    int src_y = (height - h) / 2;
    unsigned char* to = dest + ((kPictureHeight - h) / 2) * kPictureWidth + (kPictureWidth - w) / 2;
    buf_to_buf(const_cast<unsigned char*>(data) + src_y * pitch + src_x, w, h, pitch, to, kPictureWidth);
}

void endgame_clear_backdrop()
{
    win_fill(endgame_window, 0, 0, screenGetWidth(), screenGetHeight(), colorTable[0]);
    win_draw(endgame_window);
}

// Steps are numbered from 2 to 8, so step 2 reads kSteps[0]; callers must stay in that range. When
// no condition holds the result is null and *art is left as it was.
const char* endgame_pick(int step, int* art)
{
    for (const EndgameCondition& c : kSteps[step - 2]) {
        if (endgame_condition_holds(c)) {
            *art = c.art;
            return c.narration;
        }
    }
    return nullptr;
}

} // namespace

void endgame_set_test_hooks(const EndgameTestHooks* hooks)
{
    endgame_hooks = hooks;
}

// Turns the panorama's width into a number of one-pixel steps, a fade length and a wait per step.
// A width of 1280 gives distance 640 and fade 160. With 20000 ms of speech, which is above 8 * 640
// = 5120, the wait is (20000 + 320 * 16) / 640 = 39 ms; shorter speech leaves the default delay of
// EndgamePan.
EndgamePan endgame_pan_plan(int width, int speech_ms)
{
    EndgamePan pan;
    pan.distance = std::max(width - kPictureWidth, 0);
    pan.fade = pan.distance / 4;
    if (pan.distance > 0 && speech_ms > 8 * pan.distance) {
        pan.delay = (speech_ms + (pan.distance / 2) * 16) / pan.distance;
    }
    return pan;
}

// Brightness at a position, from 0 to pan.fade. With distance 640 and fade 160, position 40 gives
// 40, 320 gives the full 160 and 600 gives 40 again, so the same curve serves a pan in either
// direction.
int endgame_pan_level(const EndgamePan& pan, int position)
{
    // Fading out measures from the pan's own end, so any width fades as a 1280-pixel one does.
    if (pan.fade <= 0) {
        return pan.fade;
    }
    if (position <= pan.fade) {
        return std::max(position, 0);
    }
    if (position >= pan.distance - pan.fade) {
        return std::max(pan.distance - position, 0);
    }
    return pan.fade;
}

// Writes running totals, not durations: lengths 10 and 20 at 0.08 seconds per character give 800
// and 2400. end_times must have room for count entries.
void endgame_subtitle_end_times(const int* lengths, int count, double seconds_per_char, uint32_t* end_times)
{
    uint32_t sum = 0;
    for (int i = 0; i < count; i++) {
        sum += static_cast<uint32_t>(lengths[i] * seconds_per_char * 1000.0);
        end_times[i] = sum;
    }
}

std::vector<std::string> endgame_read_subtitles(const unsigned char* data, size_t size)
{
    std::vector<std::string> subtitles;
    DbReader reader = db_reader(data, size);
    std::string line;
    while (static_cast<int>(subtitles.size()) < kMaxSubtitles && db_read_text_line(&reader, &line, kSubtitleLineMax)) {
        // The text is what follows the first colon, so "12:Wait: stop" gives "Wait: stop". A line
        // without a colon is skipped and does not count towards the limit of 50.
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            subtitles.push_back(line.substr(colon + 1));
        }
    }
    return subtitles;
}

void endgame_draw_subtitle(const char* text, unsigned char* picture)
{
    short starts[64];
    short entries = 0;
    if (word_wrap(text, kSubtitleWidth, starts, &entries) != 0) {
        return;
    }
    int height = text_height();
    // word_wrap gives the line starts plus the end of the text, so there are entries - 1 lines,
    // stacked up from the bottom edge. Three entries in a font 10 pixels high put lines at 460 and
    // 470.
    int y = kPictureHeight - (entries - 1) * height;
    int white = colorTable[0x7FFF];
    for (int line = 0; line + 1 < entries; line++) {
        std::string part(text + starts[line], static_cast<size_t>(starts[line + 1] - starts[line]));
        // Blanks left at the break would count in the width and push the line off centre.
        while (!part.empty() && part.back() == ' ') {
            part.pop_back();
        }
        int width = std::min(text_width(part.c_str()), kPictureWidth);
        int x = (kPictureWidth - width) / 2;
        // When the text is taller than the picture y starts negative; the upper lines are left out
        // and the lower ones are still drawn.
        if (y >= 0 && y + height <= kPictureHeight) {
            unsigned char* at = picture + y * kPictureWidth + x;
            buf_fill(at, width, height, kPictureWidth, colorTable[0]);
            text_to_buf(at, part.c_str(), width, kPictureWidth, white);
        }
        y += height;
    }
}

int endgame_subtitle_count()
{
    return static_cast<int>(endgame_subtitles.text.size());
}

// Null for an index out of range. The pointer is into endgame_subtitles, so it must not be kept
// past the next load or free.
const char* endgame_subtitle_text(int index)
{
    if (index < 0 || index >= endgame_subtitle_count()) {
        return nullptr;
    }
    return endgame_subtitles.text[static_cast<size_t>(index)].c_str();
}

uint32_t endgame_subtitle_end_time(int index)
{
    if (index < 0 || index >= endgame_subtitle_count()) {
        return 0;
    }
    return endgame_subtitles.end[static_cast<size_t>(index)];
}

void endgame_voiceover_callback()
{
    endgame_narration_done = true;
}

void endgame_movie_callback()
{
    endgame_music_done = true;
}

// Prepares a slide's speech and subtitles without starting either: the caller starts the speech
// with gsound_speech_play_preloaded and sets endgame_subtitles.start. Speech or text that cannot
// be loaded just leaves its loaded flag false.
void endgame_load_voiceover(const char* narration)
{
    gsound_speech_stop();
    endgame_free_subtitles();
    endgame_narration_loaded = false;
    endgame_narration_done = false;
    endgame_subtitles_done = false;

    std::string speech = std::string("narrator\\") + narration;
    if (gsound_speech_play(speech.c_str(), GSOUND_PRELOAD, GSOUND_STREAMED, GSOUND_PLAY_ONCE) != -1) {
        endgame_narration_loaded = true;
    }

    std::vector<int> lengths;
    std::vector<unsigned char> bytes;
    if (endgame_subtitles_enabled
        && db_read_file((std::string(endgame_subtitle_path) + narration + ".txt").c_str(), &bytes)) {
        for (std::string& text : endgame_read_subtitles(bytes.data(), bytes.size())) {
            lengths.push_back(static_cast<int>(text.size()));
            endgame_subtitles.total += static_cast<int>(text.size());
            endgame_subtitles.text.push_back(std::move(text));
        }
    }

    // Without text to spread the speech over, the silent pace keeps the division sound.
    double seconds_per_char = kSilentSecondsPerChar;
    if (endgame_narration_loaded && endgame_subtitles.total > 0) {
        // Spreads the speech evenly over the characters: 12 seconds over 240 characters is 0.05
        // each, so a line of 40 stays for 2 seconds.
        seconds_per_char = static_cast<double>(std::max(gsound_speech_length_get(), 0)) / endgame_subtitles.total;
    }
    endgame_subtitles.end.assign(lengths.size(), 0);
    endgame_subtitle_end_times(lengths.data(), static_cast<int>(lengths.size()), seconds_per_char,
                               endgame_subtitles.end.data());
    // An empty or missing subtitle file leaves the picture to the narration or the time limit, rather
    // than ending it at once.
    endgame_subtitles_loaded = !endgame_subtitles.text.empty();
}

void endgame_load_palette(int type, int index)
{
    char name[260];
    if (art_get_base_name(type, index, name) != 0) {
        return;
    }
    // The palette shares the art's base name: the extension is cut off and ".pal" put in its
    // place. If the name cannot be found or is longer than 8 characters, the palette in use stays.
    char* dot = std::strrchr(name, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
    if (std::strlen(name) > 8) {
        return;
    }
    std::string path = std::string("art\\intrface") + "\\" + name + ".pal";
    loadColorTable(path.c_str());
}

// Called once per drawn frame, after the picture has been restored. A call that finds the current
// line's time over just moves on, so the next line appears a frame later, and the call after the
// last line has run out reports the end.
void endgame_show_subtitles()
{
    int count = endgame_subtitle_count();
    if (endgame_subtitles.current < count) {
        const std::string& text = endgame_subtitles.text[static_cast<size_t>(endgame_subtitles.current)];
        if (elapsed_time(endgame_subtitles.start) > endgame_subtitles.end[static_cast<size_t>(endgame_subtitles.current)]) {
            endgame_subtitles.current++;
            return;
        }
        if (endgame_picture_buf != nullptr) {
            endgame_draw_subtitle(text.c_str(), endgame_picture_buf);
        }
    }
    if (endgame_subtitles.current >= count && endgame_subtitles_loaded) {
        endgame_subtitles_done = true;
    }
}

void endgame_display_image(int fid, const char* narration)
{
    CacheEntry* handle = nullptr;
    Art* art = art_ptr_lock(fid, &handle);
    if (art == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    unsigned char* data = art_frame_data(art, 0, 0);
    if (data == nullptr || art_frame_width_length(art, 0, 0, &width, &height) != 0) {
        art_ptr_unlock(handle);
        return;
    }
    // A clean copy of the picture, put back before each frame; otherwise an old subtitle would
    // stay under the next one.
    std::vector<unsigned char> picture(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    endgame_copy_centred(data, width, height, width, picture.data());
    std::memcpy(endgame_picture_buf, picture.data(), picture.size());
    win_draw(endgame_picture_window);

    endgame_load_palette(fid_type(fid), fid_index(fid));
    endgame_clear_backdrop();
    endgame_load_voiceover(narration);

    // 0 means no time limit: the end of the speech or of the subtitles closes the picture. With
    // neither loaded, it closes after 3000 ms.
    uint32_t limit = endgame_subtitles_loaded || endgame_narration_loaded ? 0 : kSilentLimit;
    palette_fade_to(cmap);
    block_for_tocks(500);
    // Cleared again just before the speech starts, so an end reported during the fade or the wait
    // cannot close the picture at once.
    endgame_narration_done = false;
    endgame_subtitles_done = false;
    if (endgame_narration_loaded) {
        gsound_speech_play_preloaded();
    }
    if (endgame_subtitles_loaded) {
        // The end times count from here, after the fade-in and the pause, so the first line gets
        // its full time.
        endgame_subtitles.start = get_time();
    }
    uint32_t start = get_time();
    disable_bk();

    bool stopped = false;
    while (true) {
        sharedFpsLimiter.mark();
        // Input ends this picture alone; the slideshow goes on with the next step.
        if (get_input() != -1) {
            stopped = true;
            break;
        }
        // Whichever ends first, speech or subtitles, closes the picture.
        if (endgame_narration_done || endgame_subtitles_done) {
            break;
        }
        if (limit != 0 && elapsed_time(start) >= limit) {
            break;
        }
        std::memcpy(endgame_picture_buf, picture.data(), picture.size());
        endgame_show_subtitles();
        win_draw(endgame_picture_window);
        // The background processes are off during this loop, so the sound is kept going from here.
        soundUpdate();
        endgame_frame_done();
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    enable_bk();
    gsound_speech_stop();
    endgame_free_subtitles();
    endgame_narration_loaded = false;
    endgame_narration_done = false;
    endgame_subtitles_done = false;
    // The closing pause is skipped when input cut the picture short.
    if (!stopped) {
        block_for_tocks(500);
    }
    palette_fade_to(black_palette);
    // Input left in the queue would otherwise skip the next slide as soon as its loop began.
    flush_all_input();
    art_ptr_unlock(handle);
}

// direction has to be 1 (left to right) or -1 (back again): position moves by it and is compared
// for equality with speech_at and end, so a larger step could miss both. The pan ends at its last
// position or on input, not when the speech or the subtitles finish.
void endgame_pan_desert(int direction, const char* narration)
{
    int fid = art_id(OBJ_TYPE_INTERFACE, kPanoramaArt, 0, 0, 0);
    CacheEntry* handle = nullptr;
    Art* art = art_ptr_lock(fid, &handle);
    if (art == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    unsigned char* data = art_frame_data(art, 0, 0);
    if (data == nullptr || art_frame_width_length(art, 0, 0, &width, &height) != 0) {
        art_ptr_unlock(handle);
        return;
    }
    // The lock is given back first because endgame_display_image takes its own on the same art.
    if (width <= kPictureWidth) {
        // Nothing to pan across: the panorama shows as a still picture.
        art_ptr_unlock(handle);
        endgame_display_image(fid, narration);
        return;
    }

    buf_fill(endgame_picture_buf, kPictureWidth, kPictureHeight, kPictureWidth, colorTable[0]);
    endgame_load_palette(OBJ_TYPE_INTERFACE, kPanoramaArt);
    endgame_clear_backdrop();
    unsigned char base[768];
    // The full-brightness colours, kept apart so that every step is scaled from them and not from
    // an already dimmed palette.
    std::memcpy(base, cmap, sizeof(base));
    palette_set_to(black_palette);
    endgame_load_voiceover(narration);

    // The speech length is in whole seconds, while the plan works in milliseconds.
    int speech_ms = endgame_narration_loaded ? std::max(gsound_speech_length_get(), 0) * 1000 : 0;
    EndgamePan pan = endgame_pan_plan(width, speech_ms);
    int position = direction == 1 ? 0 : pan.distance;
    int end = direction == 1 ? pan.distance : 0;
    // Speech and subtitles start once the fade-in is over: for a 1280-pixel panorama at position
    // 160 going right, or at 640 - 160 = 480 going left.
    int speech_at = direction == 1 ? pan.fade : pan.distance - pan.fade;
    int rows = std::min(height, kPictureHeight);
    bool subtitles_started = false;
    bool speech_started = false;
    // Set back by one delay so that the first pass draws at once.
    uint32_t last = get_time() - static_cast<uint32_t>(pan.delay);
    disable_bk();

    while (true) {
        sharedFpsLimiter.mark();
        if (elapsed_time(last) >= static_cast<uint32_t>(pan.delay)) {
            buf_fill(endgame_picture_buf, kPictureWidth, kPictureHeight, kPictureWidth, colorTable[0]);
            // position is the first column shown. Lower art is centred with black above and below,
            // so 400 rows start at row 40; of taller art the top 480 rows are shown.
            buf_to_buf(data + position, kPictureWidth, rows, width,
                       endgame_picture_buf + ((kPictureHeight - rows) / 2) * kPictureWidth, kPictureWidth);
            if (subtitles_started) {
                endgame_show_subtitles();
            }
            win_draw(endgame_picture_window);
            last = get_time();

            unsigned char faded[768];
            int level = endgame_pan_level(pan, position);
            for (int i = 0; i < 768; i++) {
                // At level 40 of 160 a colour value of 60 becomes 15. A pan shorter than 4 pixels
                // has no fade, so the division is avoided and full colours are used.
                faded[i] = pan.fade > 0 ? static_cast<unsigned char>(base[i] * level / pan.fade) : base[i];
            }
            palette_set_to(faded);

            if (!speech_started && position == speech_at) {
                speech_started = true;
                endgame_narration_done = false;
                endgame_subtitles_done = false;
                if (endgame_narration_loaded) {
                    gsound_speech_play_preloaded();
                }
                if (endgame_subtitles_loaded) {
                    subtitles_started = true;
                    endgame_subtitles.start = get_time();
                }
            }
            endgame_frame_done();
            // Tested after drawing and before the step, so the last position is shown and position
            // never leaves the range 0 to pan.distance.
            if (position == end) {
                break;
            }
            position += direction;
        }
        soundUpdate();
        // Checked on every pass, not just when a step is due, so input is answered even with a
        // long delay between steps.
        if (get_input() != -1) {
            gsound_speech_stop();
            endgame_free_subtitles();
            break;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    enable_bk();
    art_ptr_unlock(handle);
    // The picture is blanked after the fade, when the change can no longer be seen.
    palette_fade_to(black_palette);
    buf_fill(endgame_picture_buf, kPictureWidth, kPictureHeight, kPictureWidth, colorTable[0]);
    win_draw(endgame_picture_window);
    flush_all_input();
}

// Returns the art index for a step, or -1 when it shows nothing. For a step outside 2 to 8
// *narration is left alone; for a valid step without a match it is set to null.
int endgame_step_picture(int step, const char** narration)
{
    if (step < 2 || step > 8) {
        return -1;
    }
    int art = -1;
    const char* name = endgame_pick(step, &art);
    if (narration != nullptr) {
        *narration = name;
    }
    return name != nullptr ? art : -1;
}

namespace {

// With the closing movie to follow, the slides leave the screen black: fading the game's colours back in
// would show the map for the moment before the closing sequence fades it out again.
void endgame_run_slideshow(bool closing_follows)
{
    gsound_background_stop();
    // Remembers whether the map processes were running, so that the end of the show restarts them
    // just in that case.
    bool map_running = map_disable_bk_processes() != 0;
    cycle_disable();
    gmouse_set_cursor(0);
    bool showed_pointer = mouse_hidden();
    if (showed_pointer) {
        mouse_show();
    }
    int old_font = text_curr();
    text_font(101);
    palette_fade_to(black_palette);

    int width = screenGetWidth();
    int height = screenGetHeight();
    endgame_window = win_add(0, 0, width, height, colorTable[0], WIN_ON_TOP);
    // The picture window is tried only if the backdrop exists. If either fails the buffer stays
    // null, the slides are skipped, and the clean-up below still runs in full.
    endgame_picture_window = endgame_window == -1
        ? -1
        : win_add((width - kPictureWidth) / 2, (height - kPictureHeight) / 2, kPictureWidth, kPictureHeight,
                  colorTable[0], WIN_ON_TOP);
    endgame_picture_buf = endgame_picture_window != -1 ? win_get_buf(endgame_picture_window) : nullptr;

    if (endgame_picture_buf != nullptr) {
        cycle_disable();
        gsound_speech_callback_set(endgame_speech_done);
        endgame_subtitles_enabled = false;
        int subtitles = 0;
        char* language = nullptr;
        // Subtitles need both the preference and a usable language name; otherwise the slides run
        // on speech or the time limit.
        if (config_get_value(&game_config, "preferences", "subtitles", &subtitles) && subtitles != 0
            && config_get_string(&game_config, "system", "language", &language)
            && endgame_language_is_plain(language)) {
            std::snprintf(endgame_subtitle_path, sizeof(endgame_subtitle_path), "text\\%s\\cuts\\", language);
            endgame_subtitles_enabled = true;
        }

        endgame_pan_desert(1, game_get_global_var(kPanNarrationVar) != 0 ? "nar_pan2" : "nar_pan1");
        for (int step = 2; step <= 8; step++) {
            const char* narration = nullptr;
            int art = endgame_step_picture(step, &narration);
            if (art != -1) {
                endgame_display_image(art_id(OBJ_TYPE_INTERFACE, art, 0, 0, 0), narration);
            }
        }
        endgame_pan_desert(-1, "nar_end");

        endgame_free_subtitles();
        endgame_subtitles_enabled = false;
        text_font(old_font);
        gsound_speech_callback_set(nullptr);
    } else {
        text_font(old_font);
    }
    if (endgame_picture_window != -1) {
        win_delete(endgame_picture_window);
    }
    if (endgame_window != -1) {
        win_delete(endgame_window);
    }
    endgame_picture_window = -1;
    endgame_window = -1;
    // The buffer went with its window; null keeps endgame_show_subtitles from drawing into it.
    endgame_picture_buf = nullptr;
    if (showed_pointer) {
        mouse_hide();
    }
    gmouse_set_cursor(1);
    // The slides load palettes of their own, so the game's colours must be loaded again before
    // anything fades to cmap.
    loadColorTable("color.pal");
    if (!closing_follows) {
        palette_fade_to(cmap);
    }
    cycle_enable();
    if (map_running) {
        map_enable_bk_processes();
    }
    // Cleared even when the windows could not be made and no slide was shown.
    game_set_global_var(kEndGlobal, 0);
}

} // namespace

void endgame_slideshow()
{
    endgame_run_slideshow(false);
}

void endgame_sequence()
{
    endgame_run_slideshow(true);
    endgame_movie();
}

// Waits for the first closing piece to end, starts the second one looping, then takes itself off
// the list so that the change happens once.
void endgame_movie_bk_process()
{
    if (!endgame_music_done) {
        return;
    }
    gsound_background_play(kClosingMusic[1], GSOUND_LIMIT_THEN_LOAD, GSOUND_STREAMED, GSOUND_LOOP);
    gsound_background_callback_set(nullptr);
    remove_bk_process(endgame_movie_bk_process);
}

void endgame_movie()
{
    gsound_background_stop();
    map_disable_bk_processes();
    palette_fade_to(black_palette);
    // Cleared before the process is added: a value left from an earlier run would start the second
    // piece straight away.
    endgame_music_done = false;
    add_bk_process(endgame_movie_bk_process);
    // Set before the music starts, so the end of the first piece cannot go unnoticed.
    gsound_background_callback_set(endgame_music_finished);
    gsound_background_play(kClosingMusic[0], GSOUND_LOAD_THEN_LIMIT, GSOUND_STREAMED, GSOUND_PLAY_ONCE);
    block_for_tocks(3000);
    // Without a player object movie 8 is used, the same as for a gender value of 0; other values
    // give movie 9.
    bool female = obj_dude != nullptr && stat_level(obj_dude, STAT_GENDER) != 0;
    gmovie_play(female ? 9 : 8, 0);
    credits("credits.txt", -1, false);
    gsound_background_stop();
    gsound_background_callback_set(nullptr);
    // If the credits end before the first piece does, the process is still waiting and has to be
    // taken off here.
    remove_bk_process(endgame_movie_bk_process);
    gsound_background_stop();
    // Asks for the main menu, which is why the map processes stopped above are not started again
    // here.
    game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
}

} // namespace drovane
