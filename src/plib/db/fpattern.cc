// File-name pattern matcher.
#include "plib/db/fpattern.h"

#include <cstring>

namespace drovane {

namespace {

// Checks file-name patterns for form and matches names against them. The exported calls filter
// their input and hand the work to match_at, which walks pattern and name side by side and calls
// itself where a wildcard leaves several ways to go on. The validity test and the matcher read set
// items through the same helper, so an escape inside a set means the same to both.
constexpr char kAny = '*';
constexpr char kOne = '?';
constexpr char kNot = '!';
constexpr char kQuote = '\\';
constexpr char kSetOpen = '[';
constexpr char kSetClose = ']';
constexpr char kRange = '-';

// Reads one set item character at *p (escaped or not); false at the end of the pattern.
bool set_char(const char*& p, signed char* out)
{
    // The escape makes ], - or ! an ordinary item: "[a\-z]" holds a, - and z instead of a range.
    if (*p == kQuote) {
        p++;
    }
    if (*p == '\0') {
        return false;
    }
    *out = static_cast<signed char>(*p);
    p++;
    return true;
}

int match_at(const char* pattern, const char* name)
{
    const char* p = pattern;
    const char* s = name;
    for (;;) {
        switch (*p) {
        case '\0':
            // Pattern and name must run out together, so "ab" does not match "abc".
            return *s == '\0' ? 1 : 0;

        case kAny: {
            p++;
            size_t length = std::strlen(s);
            // Longest run first.
            for (size_t tail = length + 1; tail-- > 0;) {
                if (match_at(p, s + tail)) {
                    return 1;
                }
            }
            return 0;
        }

        case FPAT_DOT_STAR: {
            p++;
            const char* dot = std::strchr(s, '.');
            size_t limit = dot != nullptr ? static_cast<size_t>(dot - s) : std::strlen(s);
            // The run may stop at the dot but not cross it: for "map.dat" limit is 3, so it takes
            // 3, 2, 1 or 0 characters.
            for (size_t tail = limit + 1; tail-- > 0;) {
                if (match_at(p, s + tail)) {
                    return 1;
                }
            }
            return 0;
        }

        case kNot:
            p++;
            if (*p == '\0') {
                return 0;
            }
            // Negates the whole rest of the pattern, not one character: "!*.dat" matches names
            // that do not end in .dat.
            return match_at(p, s) ? 0 : 1;

        case kOne:
            if (*s == '\0') {
                return 0;
            }
            p++;
            s++;
            break;

        case kSetOpen: {
            p++;
            if (*s == '\0') {
                return 0;
            }
            bool negated = false;
            if (*p == kNot) {
                negated = true;
                p++;
            }
            // A hit on an item flips this, so the empty set "[]" matches no character and "[!]"
            // matches any one.
            bool matched = negated;
            signed char ch = static_cast<signed char>(*s);
            while (*p != kSetClose) {
                signed char low;
                if (!set_char(p, &low)) {
                    return 0;
                }
                // A single item is a range of one; a range written backwards, as z-a, matches
                // nothing.
                signed char high = low;
                if (*p == kRange) {
                    p++;
                    if (!set_char(p, &high)) {
                        return 0;
                    }
                }
                // The loop goes on after a hit, since p has to reach the closing bracket.
                if (ch >= low && ch <= high) {
                    matched = !negated;
                }
            }
            if (!matched) {
                return 0;
            }
            p++;
            s++;
            break;
        }

        case kQuote:
            p++;
            if (*p == '\0' || *p != *s) {
                return 0;
            }
            p++;
            s++;
            break;

        default:
            if (*p != *s) {
                return 0;
            }
            p++;
            s++;
            break;
        }
    }
}

} // namespace

int fpattern_isvalid(const char* pattern)
{
    if (pattern == nullptr) {
        return 0;
    }
    const char* p = pattern;
    while (*p != '\0') {
        switch (*p) {
        case kNot:
        case kQuote:
            if (p[1] == '\0') {
                return 0;
            }
            p += 2;
            break;
        case kSetOpen:
            p++;
            if (*p == kNot) {
                p++;
            }
            while (*p != kSetClose) {
                signed char item;
                if (!set_char(p, &item)) {
                    return 0;
                }
                // Just the form matters here, so both ends of a range are read into the same
                // variable.
                if (*p == kRange) {
                    p++;
                    if (!set_char(p, &item)) {
                        return 0;
                    }
                }
            }
            p++;
            break;
        default:
            p++;
            break;
        }
    }
    return 1;
}

int fpattern_match(const char* pattern, const char* name)
{
    if (pattern == nullptr || name == nullptr) {
        return 0;
    }
    if (!fpattern_isvalid(pattern)) {
        return 0;
    }
    // Without this "*" would match an empty name, as it does in fpattern_matchn.
    if (*name == '\0') {
        return *pattern == '\0' ? 1 : 0;
    }
    return match_at(pattern, name);
}

int fpattern_matchn(const char* pattern, const char* name)
{
    if (pattern == nullptr || name == nullptr) {
        return 0;
    }
    return match_at(pattern, name);
}

} // namespace drovane
