// Watches that an object's memory goes only the one way objects are destroyed: the guarded allocator is given a
// host allocator of its own, which keeps no freed blocks (each goes back at once, where the address sanitizer
// poisons it), and every block freed while it still holds a live object is counted.
#pragma once

namespace drovane::test {

// With abort_on_stray the process aborts at the first such free (for fuzz targets, which keep the input).
void object_free_check_start(bool abort_on_stray = false);
// The C library's allocator again.
void object_free_check_stop();
// Blocks freed while they held a live object, since the start.
int object_free_check_strays();

// Starts the check for a scope and stops it at its end.
class ObjectFreeCheck {
public:
    explicit ObjectFreeCheck(bool abort_on_stray = false) { object_free_check_start(abort_on_stray); }
    ~ObjectFreeCheck() { object_free_check_stop(); }
    ObjectFreeCheck(const ObjectFreeCheck&) = delete;
    ObjectFreeCheck& operator=(const ObjectFreeCheck&) = delete;
};

} // namespace drovane::test
