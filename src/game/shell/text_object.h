// Floating texts over objects on the map view, and the line breaking of texts for a pixel width.
#pragma once

#include "game/world/object.h"

namespace drovane {

struct Rect;

constexpr int TEXT_OBJECT_MAX = 19;
// Entries of a word_wrap table.
constexpr int WORD_WRAP_MAX = 64;

// Flags of a floating text.
constexpr int TEXT_OBJECT_MARKED = 0x01;   // expires at the next check
constexpr int TEXT_OBJECT_UNBOUND = 0x02;  // placed at the view's centre tile, no owner
constexpr int TEXT_OBJECT_TIMED = 0x04;    // its display time runs: set by the first check after it was made

struct TextObject {
    int flags;
    // The speaker; its text expires at the next check once the speaker is destroyed.
    ObjectHandle owner;
    // The background clock of the pass it was made in; the first check moves it on to the end of a fade that
    // hid the map meanwhile, so a text floated as a map starts is shown for its whole time.
    unsigned int time;
    int linesCount;
    int sx;  // offset from the screen point of its tile
    int sy;
    int tile;
    int x;   // screen position, recomputed when drawn
    int y;
    int width;
    int height;
    unsigned char* data;
};

// Starts the floating texts over the map view buffer; -1 when already started, else 0.
int text_object_init(unsigned char* buffer, int width, int height);
// Frees every text; -1 when not started.
int text_object_reset();
void text_object_exit();

// Adds a text over the object (null: the view's centre) in the font and colour, outlined unless the outline
// colour is -1. 0, or -1 when refused. The text is never changed. rect, when given, receives the text's
// screen rectangle.
int text_object_create(Object* object, const char* text, int font, int color, int outline_color, Rect* rect);
// Draws every text that meets the rectangle into the view buffer.
void text_object_render(Rect* rect);
// Makes every text of the object expire at the next check.
void text_object_remove(Object* object);
int text_object_count();
// The live text at the index (creation order), or null.
TextObject* text_object_at(int index);
// The expiry switch.
void text_object_enable();
void text_object_disable();
bool text_object_is_enabled();
// Display times; the setters take seconds, the getters answer whole seconds.
void text_object_set_base_delay(double seconds);
int text_object_get_base_delay();
void text_object_set_line_delay(double seconds);
int text_object_get_line_delay();
// The background process that expires texts.
void text_object_bk();

// Line breaks of the text for the width in the current font: starts[0] = 0, starts[k] the start of line
// k, the last entry the text's length; *count the number of entries (lines + 1). 0, or -1 when the width is
// below the font's widest character or more than 64 entries would be needed.
int word_wrap(const char* text, int width, short* starts, short* count);

// Test seam: non-null members answer in place of the module. Tests set it and reset it to null.
struct TextObjectTestHooks {
    int (*create)(Object* object, const char* text, int font, int color, int outline_color, Rect* rect);
    int (*count)();
};
void text_object_set_test_hooks(const TextObjectTestHooks* hooks);

} // namespace drovane
