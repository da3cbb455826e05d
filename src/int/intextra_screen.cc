// Game opcodes: screen, movies and preferences.
// Up the layers: screen opcodes start the end-game slides and talk to the dialogue screen.
#include "int/intextra_local.h"

#include "game/base/config.h"
#include "game/scripts/scripts.h"
#include "game/screens/gdialog.h"
#include "game/shell/endgame.h"
#include "game/base/game_shared.h"
#include "game/base/game_ui.h"
#include "game/base/game_config.h"
#include "game/sound/gmovie.h"
#include "game/world/map.h"
#include "game/world/palette.h"
#include "plib/color/color.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// The play flags of each game movie: fade out before, pause the music; the others also fade back in after.
const unsigned short game_movie_flags[MOVIE_COUNT] = {
    0xB, 0xB, 0xB, 0x9, 0x9, 0xB, 0x9, 0x9, 0xB, 0xB, 0x9, 0xB, 0xB, 0x9,
};

int preference(const char* key, int absent)
{
    int value;
    if (!config_get_value(&game_config, "preferences", key, &value)) {
        return absent;
    }
    return value;
}

void op_play_gmovie(Program* program)
{
    opGuardBegin(program);
    int movie = programStackPopInteger(program);
    // The flag table and the movie list hold 14 entries: any other number plays nothing.
    if (movie < 0 || movie >= MOVIE_COUNT) {
        debug_printf("\nError playing movie %d!", movie);
        opGuardEnd(program);
        return;
    }
    int wasRunning = map_disable_bk_processes();
    gDialogDisableBK();
    int flags = game_movie_flags[movie];
    // Before any map is loaded (the opening movies) the screen comes back after the movie.
    if ((movie == 3 || movie == 4) && map_data.name[0] == '\0') {
        flags |= GAME_MOVIE_FADE_OUT;
    }
    if (gmovie_play(movie, flags) == -1) {
        debug_printf("\nError playing movie %d!", movie);
    }
    gDialogEnableBK();
    if (wasRunning != 0) {
        map_enable_bk_processes();
    }
    opGuardEnd(program);
}

void op_difficulty_level(Program* program)
{
    programStackPushInteger(program, preference("game_difficulty", 1));
}

void op_running_burning_guy(Program* program)
{
    programStackPushInteger(program, preference("running_burning_guy", 1));
}

void op_game_ui_disable(Program*)
{
    game_ui_disable(0);
}

void op_game_ui_enable(Program*)
{
    game_ui_enable();
}

void op_game_ui_is_disabled(Program* program)
{
    programStackPushInteger(program, game_ui_is_disabled() ? 1 : 0);
}

void op_gfade_out(Program* program)
{
    int flag = programStackPopInteger(program);
    if (flag == 0) {
        dbg_error(program, "gfade_out", DBG_ERROR_OBJ_NULL);
        return;
    }
    palette_fade_to(black_palette);
}

void op_gfade_in(Program* program)
{
    int flag = programStackPopInteger(program);
    if (flag == 0) {
        dbg_error(program, "gfade_in", DBG_ERROR_OBJ_NULL);
        return;
    }
    palette_fade_to(cmap);
}

void op_endgame_slideshow(Program* program)
{
    opGuardBegin(program);
    scripts_request_endgame_slideshow();
    opGuardEnd(program);
}

void op_endgame_movie(Program* program)
{
    opGuardBegin(program);
    endgame_movie();
    opGuardEnd(program);
}

void op_combat_difficulty(Program* program)
{
    programStackPushInteger(program, preference("combat_difficulty", 0));
}

} // namespace

void intExtraRegisterScreen()
{
    interpretAddFunc(0x8115, op_play_gmovie);
    interpretAddFunc(0x812A, op_difficulty_level);
    interpretAddFunc(0x812B, op_running_burning_guy);
    interpretAddFunc(0x8133, op_game_ui_disable);
    interpretAddFunc(0x8134, op_game_ui_enable);
    interpretAddFunc(0x8135, op_game_ui_is_disabled);
    interpretAddFunc(0x8136, op_gfade_out);
    interpretAddFunc(0x8137, op_gfade_in);
    interpretAddFunc(0x8146, op_endgame_slideshow);
    interpretAddFunc(0x8148, op_endgame_movie);
    interpretAddFunc(0x814F, op_combat_difficulty);
}

} // namespace drovane
