// Captures everything written to the debug output while the object lives.
#pragma once

#include <string>

namespace drovane::test {

class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    const std::string& text() const;
    void clear();
};

} // namespace drovane::test
