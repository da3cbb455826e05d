// Message texts that carry one number or one name: the conversion is filled in here, never by printf, since
// the texts come from loose message files that anyone can change.
#pragma once

#include <cstddef>

namespace drovane {

// Writes the text with its conversions filled in, at most size - 1 characters and always terminated.
// "%%" gives '%'; a "%d" or "%i" (flags '-' and '0', a width up to 99) takes the number; a "%s" (flag '-',
// width and precision up to 99) takes the name. Only the first conversion of the right kind is filled in;
// every other conversion ("%n", a second one, one of the wrong kind) is copied as it stands.
void message_format_int(char* out, size_t size, const char* text, int value);
void message_format_text(char* out, size_t size, const char* text, const char* value);
// Both at once: the first "%d" takes the number and the first "%s" the name, in whichever order they come.
void message_format_int_text(char* out, size_t size, const char* text, int number, const char* name);

} // namespace drovane
