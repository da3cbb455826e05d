// pending: stand-ins for the video layer until their owners land on main.
#include "pending_screen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace drovane {

// Looks up one integer in an ini-style text file by scanning it line by line, remembering the
// section last opened and comparing trimmed names without regard to case. The two helpers here do
// the trimming and comparing for that scan.
static std::string trim(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) {
        b++;
    }
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) {
        e--;
    }
    return s.substr(b, e - b);
}

static bool same_text(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

bool pending_screen_ini_int(const char* path, const char* section, const char* key, int* value)
{
    FILE* f = fopen(path, "rt");
    if (f == nullptr) {
        return false;
    }
    char line[256];
    // Keys before the first header count as belonging to a section called "unknown".
    std::string current = "unknown";
    bool found = false;
    while (fgets(line, sizeof(line), f) != nullptr) {
        std::string text = line;
        size_t semi = text.find(';');
        // A semicolon starts a comment anywhere in the line, so the rest is cut before brackets
        // and equals signs are looked for.
        if (semi != std::string::npos) {
            text.resize(semi);
        }
        size_t open = text.find('[');
        size_t close = open == std::string::npos ? std::string::npos : text.find(']', open);
        if (close != std::string::npos) {
            current = trim(text.substr(open + 1, close - open - 1));
            continue;
        }
        size_t eq = text.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        // The scan goes on after a match, so the last duplicate wins; without a match *value stays
        // untouched.
        if (same_text(current, section) && same_text(trim(text.substr(0, eq)), key)) {
            *value = atoi(trim(text.substr(eq + 1)).c_str());
            found = true;
        }
    }
    fclose(f);
    return found;
}

} // namespace drovane
