// The floating texts over objects as the modules below the shell see them: the objects' start-up starts them
// over the map view, drawing draws them, and critters and scripts float lines; the shell registers them at start.
#pragma once

namespace drovane {

struct Object;
struct Rect;

// Starts the texts over the map view buffer; 0, or -1 when already started (0 without registered texts).
int game_text_init(unsigned char* buffer, int width, int height);
void game_text_reset();
void game_text_exit();
// Draws every text that meets the rectangle into the view buffer.
void game_text_render(Rect* rect);
// Floats a text over the object (null: the view's centre), outlined unless the outline colour is -1; 0, or -1
// when refused or without registered texts. rect, when given, receives the text's screen rectangle.
int game_text_create(Object* object, const char* text, int font, int color, int outline_color, Rect* rect);
// The number of live texts; 0 without registered texts.
int game_text_count();
// The expiry switch, off while the map view is stopped.
void game_text_enable();
void game_text_disable();

// What the calls above do; registered once by the shell. Null, or a null member, does nothing.
struct GameText {
    int (*init)(unsigned char* buffer, int width, int height);
    int (*reset)();
    void (*exit)();
    void (*render)(Rect* rect);
    int (*create)(Object* object, const char* text, int font, int color, int outline_color, Rect* rect);
    int (*count)();
    void (*enable)();
    void (*disable)();
};
void game_text_register(const GameText* text);
// The texts are registered with every member (the shell checks its registrations at start).
bool game_text_is_registered();

} // namespace drovane
