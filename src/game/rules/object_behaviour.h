// What object instances do: their scripts, use, pick-up, examining.
#pragma once

namespace drovane {

struct Object;

// Creates the script that the object's prototype names; 0 with *sid set, or -1.
int obj_new_sid(Object* object, int* sid);

} // namespace drovane
