// Floating texts over objects on the map view.
#pragma once

namespace drovane {

struct Object;
struct Rect;

// 0 or -1; starts the floating texts over the map view buffer.
int text_object_init(unsigned char* buffer, int width, int height);
void text_object_reset();
void text_object_exit();

void text_object_enable();
void text_object_disable();
// Draws the floating texts that meet the rectangle of the map view.
void text_object_render(Rect* rect);

// A floating text over the object (or the map view with null); 0 with the rectangle to redraw, -1 when
// refused.
int text_object_create(Object* object, char* text, int font, int color, int outline_color, Rect* rect);
// The number of floating texts shown.
int text_object_count();

// Test seam: non-null members answer in place of the module. Tests set it and reset it to null.
struct TextObjectTestHooks {
    int (*create)(Object* object, char* text, int font, int color, int outline_color, Rect* rect);
    int (*count)();
};
void text_object_set_test_hooks(const TextObjectTestHooks* hooks);

} // namespace drovane
