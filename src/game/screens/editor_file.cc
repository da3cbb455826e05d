// The character editor's file options: saving and loading character files, erasing the character, and the
// printed character sheet with its number grouping.
#include <cstdio>
#include <cstring>

#include "game/screens/editor_local.h"

namespace drovane {

char* itostndn(int value, char* out)
{
    if (value < 0) {
        out[0] = '\0';
    } else if (value >= 1000000) {
        std::sprintf(out, "%d,%03d,%03d", value / 1000000, value / 1000 % 1000, value % 1000);
    } else if (value >= 1000) {
        std::sprintf(out, "%d,%03d", value / 1000, value % 1000);
    } else {
        std::sprintf(out, "%d", value);
    }
    return out;
}

char* AddSpaces(char* text, int n)
{
    size_t len = std::strlen(text);
    for (int i = 0; i < n; i++) {
        text[len + i] = ' ';
    }
    text[len + (n > 0 ? n : 0)] = '\0';
    return text;
}

// pending: the options window; until it exists nothing is offered.
int OptionWindow()
{
    return 0;
}

// pending: the printed sheet; until it exists nothing is written.
int Save_as_ASCII(const char* /*path*/)
{
    return -1;
}

} // namespace drovane
