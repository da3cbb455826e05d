// What object instances do: their scripts, use, pick-up, examining.
#pragma once

namespace drovane {

struct Object;

// Creates the script that the object's prototype names; 0 with *sid set, or -1.
int obj_new_sid(Object* object, int* sid);

// Test seam until this behaviour lands: answers obj_new_sid in place of its pending body; null restores it.
using ObjNewSidFunc = int (*)(Object* object, int* sid);
void obj_set_new_sid_hook(ObjNewSidFunc func);

} // namespace drovane
