// Game movies.
// Up the layers: a movie stops palette cycling while it plays.
#include "game/sound/gmovie.h"

#include "game/base/config.h"
#include "game/world/cycle.h"
#include "game/base/game_config.h"
#include "game/base/game_shared.h"
#include "game/base/game_mouse.h"
#include "game/sound/gsound.h"
#include "game/sound/moviefx.h"
#include "game/world/palette.h"
#include "int/movie.h"
#include "int/window.h"
#include "movie_lib.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace drovane {

// Plays full-screen movies, each inside one blocking call, and keeps a played byte per movie for
// saved games. gmovie_init ties the subtitle lookup to the movie library and clears the bytes.
// gmovie_play checks the file, then sets up the window, music, subtitles and pointer, runs the
// loop until the movie ends or is broken off, and puts things back. An index into this table is
// also the index of the played byte, so the order of the names is part of the save format.
const char* const movie_list[MOVIE_COUNT] = {
    "studio.mve",
    "vault.mve",
    "intro.mve",
    "waking.mve",
    "fail1.mve",
    "fail2.mve",
    "road.mve",
    "city.mve",
    "late.mve",
    "ship.mve",
    "fort.mve",
    "rig.mve",
    "clock.mve",
    "ending.mve",
};

namespace {

// Written raw to the save. Only the value 1 counts as played.
unsigned char gmovie_played_list[MOVIE_COUNT];

bool gmovie_wants_subtitles(int index)
{
    // Indices 6, 11 and 12 (road, rig and clock) ask for subtitles whatever the preference says.
    if (index == 6 || index == 11 || index == 12) {
        return true;
    }
    bool subtitles = false;
    configGetBool(&game_config, "preferences", "subtitles", &subtitles);
    return subtitles;
}

} // namespace

int gmovie_init()
{
    // Movies follow the music setting: with music off they start at volume 0.
    movieSetVolume(gsound_background_is_enabled() ? gsound_background_volume_get() : 0);
    movieSetSubtitleFunc(gmovie_subtitle_func);
    std::memset(gmovie_played_list, 0, sizeof(gmovie_played_list));
    return 0;
}

void gmovie_reset()
{
    std::memset(gmovie_played_list, 0, sizeof(gmovie_played_list));
}

void gmovie_exit()
{
}

int gmovie_save(DB_FILE* stream)
{
    return db_fwrite(gmovie_played_list, 1, MOVIE_COUNT, stream) == MOVIE_COUNT ? 0 : -1;
}

int gmovie_load(DB_FILE* stream)
{
    return db_fread(gmovie_played_list, 1, MOVIE_COUNT, stream) == MOVIE_COUNT ? 0 : -1;
}

bool gmovie_has_been_played(int index)
{
    return index >= 0 && index < MOVIE_COUNT && gmovie_played_list[index] == 1;
}

char* gmovie_subtitle_func(const char* moviePath)
{
    static char path[260];
    char* language = nullptr;
    if (!config_get_string(&game_config, "system", "language", &language)) {
        language = const_cast<char*>("english");
    }
    const char* name = moviePath != nullptr ? moviePath : "";
    const char* separator = std::strrchr(name, '\\');
    if (separator != nullptr) {
        name = separator + 1;
    }
    // With language english, "art\cuts\road.mve" gives "text\english\cuts\road.mve" here and ends
    // as "text\english\cuts\road.SVE".
    std::snprintf(path, sizeof(path), "text\\%s\\cuts\\%s", language, name);
    char* dot = std::strrchr(path, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
    size_t len = std::strlen(path);
    std::snprintf(path + len, sizeof(path) - len, ".SVE");
    return path;
}

int gmovie_play(int index, int flags)
{
    if (index < 0 || index >= MOVIE_COUNT) {
        return -1;
    }
    debug_printf("\nPlaying movie: %s\n", movie_list[index]);
    std::string path = std::string("art\\cuts\\") + movie_list[index];
    dir_entry_s de;
    // Checked before the screen or the music is touched, so a missing movie leaves both as they
    // were.
    if (db_dir_entry(path.c_str(), &de) != 0) {
        debug_printf("\ngmovie_play() - Error: Unable to open %s\n", movie_list[index]);
        return -1;
    }

    if ((flags & GAME_MOVIE_FADE_IN) != 0) {
        palette_fade_to(black_palette);
    }

    // The edges of scr_size are inclusive, hence the + 1: 0 to 799 is 800 wide, which puts the
    // window at x = 80.
    int screenWidth = scr_size.right - scr_size.left + 1;
    int screenHeight = scr_size.bottom - scr_size.top + 1;
    int win = win_add((screenWidth - 640) / 2, (screenHeight - 480) / 2, 640, 480, 0, WIN_MODAL);
    if (win == -1) {
        return -1;
    }

    // Stop wins when both music flags are given.
    if ((flags & GAME_MOVIE_STOP_MUSIC) != 0) {
        gsound_background_stop();
    } else if ((flags & GAME_MOVIE_PAUSE_MUSIC) != 0) {
        gsound_background_pause();
    }
    win_draw(win);

    bool subtitles = gmovie_wants_subtitles(index);
    if (subtitles) {
        std::string sve = gmovie_subtitle_func(path.c_str());
        // Without a subtitle file the flag drops, which also skips the palette and font changes
        // below and their undoing at the end.
        if (db_dir_entry(sve.c_str(), &de) != 0) {
            subtitles = false;
        }
    }
    movieSetFlags(subtitles ? 12 : 4);

    int oldTextColor = 0;
    int oldFont = 0;
    if (subtitles) {
        loadColorTable("art\\cuts\\subtitle.pal");
        oldTextColor = windowGetTextColor();
        windowSetTextColor(1.0f, 1.0f, 1.0f);
        oldFont = text_curr();
        windowSetFont(101);
    }

    // A hidden pointer is shown first, so the hide below starts from a visible pointer either way;
    // at the end it is shown again only if it was visible on entry.
    bool cursorWasHidden = mouse_hidden();
    if (cursorWasHidden) {
        game_mouse_set_cursor(0);
        mouse_show();
    }
    mouse_hide();

    cycle_disable();
    moviefx_start(path.c_str());
    movieRun(win, path.c_str());

    // The pointer is hidden: a click or a tap is read as the buttons the gate lets through, so one held from
    // before the movie, or the quick repeat of the press that started it, does not end it; any other press does.
    // The hand-over at the end keeps the button silent until let go.
    // A frame may stand for long: its wait ends as soon as the player gives something, for the loop to judge.
    movieLibSetWaitBreakProc(input_press_waiting);
    for (;;) {
        if (!moviePlaying() || game_user_wants_to_quit != QUIT_REQUEST_NONE) {
            break;
        }
        int code = get_input();
        // Mouse events do not end the movie here; the button test below judges them.
        if (code != -1 && code != INPUT_MOUSE) {
            break;
        }
        if ((mouse_hidden_buttons() & 0x03) != 0) {
            break;
        }
        movieUpdate();
    }
    movieLibSetWaitBreakProc(nullptr);

    movieStop();
    moviefx_stop();
    movieUpdate();
    // Black goes up before the window is removed, so the redraw of the screen beneath stays unseen
    // until the fade.
    palette_set_to(black_palette);
    // Set for a movie the player broke off too.
    gmovie_played_list[index] = 1;
    cycle_enable();
    game_mouse_set_cursor(1);
    if (!cursorWasHidden) {
        mouse_show();
    }

    if (subtitles) {
        loadColorTable("color.pal");
        windowSetFont(oldFont);
        // The colour comes back as three 5-bit channels, red on top: 0x7FFF gives 31 / 31.0 = 1.0
        // for each.
        int rgb = Color2RGB(oldTextColor);
        windowSetTextColor(static_cast<float>(((rgb >> 10) & 31) / 31.0), static_cast<float>(((rgb >> 5) & 31) / 31.0),
            static_cast<float>((rgb & 31) / 31.0));
    }

    win_delete(win);
    win_refresh_all(&scr_size);

    if ((flags & GAME_MOVIE_PAUSE_MUSIC) != 0) {
        gsound_background_unpause();
    }
    if ((flags & GAME_MOVIE_FADE_OUT) != 0) {
        // With subtitles the game's colour table was already reloaded above.
        if (!subtitles) {
            loadColorTable("color.pal");
        }
        palette_fade_to(cmap);
    }
    // Drops leftover input, such as the key that ended the movie, before the caller reads any.
    flush_all_input();
    return 0;
}

} // namespace drovane
