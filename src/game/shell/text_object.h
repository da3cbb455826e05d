// Floating texts over objects on the map view.
#pragma once

namespace drovane {

struct Rect;

// 0 or -1; starts the floating texts over the map view buffer.
int text_object_init(unsigned char* buffer, int width, int height);
void text_object_reset();
void text_object_exit();

void text_object_enable();
void text_object_disable();
// Draws the floating texts that meet the rectangle of the map view.
void text_object_render(Rect* rect);

struct Object;
// A floating text over an object (or none), wrapped at 200 pixels, in a font, colour and outline colour;
// 0 with the area to redraw, or -1 when refused.
int text_object_create(Object* object, char* text, int font, int color, int outline, Rect* rect);

} // namespace drovane
