// The floating texts' registered functions.
#include "game/base/game_text.h"

namespace drovane {

namespace {

// Forwards each floating-text call through a table of function pointers, so callers need not know
// who implements it. game_text_register fills the table; until then, or where a member is null,
// the call does nothing and gives a neutral result: 0 from init and count, -1 from create.
GameText texts{};

} // namespace

int game_text_init(unsigned char* buffer, int width, int height)
{
    return texts.init != nullptr ? texts.init(buffer, width, height) : 0;
}

void game_text_reset()
{
    if (texts.reset != nullptr) {
        texts.reset();
    }
}

void game_text_exit()
{
    if (texts.exit != nullptr) {
        texts.exit();
    }
}

void game_text_render(Rect* rect)
{
    if (texts.render != nullptr) {
        texts.render(rect);
    }
}

int game_text_create(Object* object, const char* text, int font, int color, int outline_color, Rect* rect)
{
    return texts.create != nullptr ? texts.create(object, text, font, color, outline_color, rect) : -1;
}

int game_text_count()
{
    return texts.count != nullptr ? texts.count() : 0;
}

void game_text_enable()
{
    if (texts.enable != nullptr) {
        texts.enable();
    }
}

void game_text_disable()
{
    if (texts.disable != nullptr) {
        texts.disable();
    }
}

void game_text_register(const GameText* registered)
{
    // The record is copied, so the caller's own need not outlive the call; null empties the table
    // and turns the calls back into no-ops.
    texts = registered != nullptr ? *registered : GameText{};
}

bool game_text_is_registered()
{
    // A member added to the record and not checked here stops the build.
    static_assert(sizeof(GameText) == 8 * sizeof(void (*)()));
    return texts.init != nullptr && texts.reset != nullptr && texts.exit != nullptr && texts.render != nullptr
        && texts.create != nullptr && texts.count != nullptr && texts.enable != nullptr && texts.disable != nullptr;
}

} // namespace drovane
