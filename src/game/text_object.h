// Floating texts over objects on the map view.
#pragma once

namespace drovane {

// 0 or -1; starts the floating texts over the map view buffer.
int text_object_init(unsigned char* buffer, int width, int height);
void text_object_reset();
void text_object_exit();

} // namespace drovane
