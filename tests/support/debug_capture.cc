// Debug output capture for tests.
#include "support/debug_capture.h"

#include "plib/vxw/debug.h"

namespace drovane::test {

namespace {

// Shared by every DebugCapture, since the callback is a plain function without an object.
std::string captured;
DebugFunc previous = nullptr;

int capture(const char* text)
{
    captured += text;
    return 0;
}

} // namespace

DebugCapture::DebugCapture()
{
    captured.clear();
    // Read before capture is registered, or the destructor would restore capture itself.
    previous = debug_current_func();
    debug_register_func(capture);
}

DebugCapture::~DebugCapture()
{
    debug_register_func(previous);
}

const std::string& DebugCapture::text() const
{
    return captured;
}

void DebugCapture::clear()
{
    captured.clear();
}

} // namespace drovane::test
