// Message texts that carry one number or one name, filled in without printf.
#include "game/base/message_format.h"

#include <cstring>

namespace drovane {

namespace {

// Fills numbers and names into message texts with a small conversion parser in place of printf.
// The three public functions call format, which walks the text once and sends every character
// through one Output. At each '%' it asks parse for a Conversion; fill turns the number or name
// into characters and put_padded adds the sign and padding. Anything not filled is copied, so
// unknown conversions reach the reader unchanged. The output buffer must not be the text or the
// name, because Output empties it first.
class Output {
public:
    Output(char* out, size_t size)
        : out_(out)
        , size_(size)
    {
        // A size of 0 leaves the buffer untouched, since there is no room even for the terminator.
        if (size_ > 0) {
            out_[0] = '\0';
        }
    }

    void put(char c)
    {
        // One place is kept for the terminator: with size 4, three characters fit and later ones
        // are dropped silently.
        if (length_ + 1 < size_) {
            out_[length_++] = c;
            out_[length_] = '\0';
        }
    }

    void put(const char* text, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            put(text[i]);
        }
    }

private:
    char* out_;
    size_t size_;
    size_t length_ = 0;
};

struct Conversion {
    bool left = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    char kind = 0;
    // Characters from the '%' up to and including the kind letter.
    size_t length = 0;
};

// Reads at most two digits and moves the position past them. No digits give 0; a third digit gives
// -1, so 99 is the largest value.
int read_number(const char* text, size_t& at)
{
    int value = 0;
    int digits = 0;
    while (text[at] >= '0' && text[at] <= '9') {
        if (++digits > 2) {
            return -1;
        }
        value = value * 10 + (text[at] - '0');
        at++;
    }
    return value;
}

// Parses the conversion at text[0] == '%'; kind stays 0 when it is none this formatter fills in.
Conversion parse(const char* text)
{
    Conversion conversion;
    size_t at = 1;
    // Flags may repeat and come in either order. A leading '0' is taken here, so "%05d" has the
    // zero flag and width 5.
    while (text[at] == '-' || text[at] == '0') {
        (text[at] == '-' ? conversion.left : conversion.zero) = true;
        at++;
    }
    conversion.width = read_number(text, at);
    if (text[at] == '.') {
        at++;
        // A '.' without digits means precision 0, which prints none of the name; -1 in the default
        // Conversion means no limit.
        conversion.precision = read_number(text, at);
        if (conversion.precision < 0) {
            return Conversion{};
        }
    }
    if (conversion.width < 0) {
        return Conversion{};
    }
    char kind = text[at];
    if (kind == 'd' || kind == 'i' || kind == 's') {
        conversion.kind = kind == 'i' ? 'd' : kind;
        conversion.length = at + 1;
    }
    return conversion;
}

void put_padded(Output& output, const Conversion& conversion, const char* body, size_t length, bool negative)
{
    size_t total = length + (negative ? 1 : 0);
    // The sign counts towards the width: -42 in "%05d" has a total of 3 and a pad of 2, giving
    // "-0042". The comparison comes first because the unsigned subtraction would wrap for a long
    // body.
    size_t pad = conversion.width > 0 && static_cast<size_t>(conversion.width) > total ? conversion.width - total : 0;
    if (!conversion.left && !conversion.zero) {
        for (size_t i = 0; i < pad; i++) {
            output.put(' ');
        }
    }
    if (negative) {
        output.put('-');
    }
    if (!conversion.left && conversion.zero) {
        for (size_t i = 0; i < pad; i++) {
            output.put('0');
        }
    }
    output.put(body, length);
    if (conversion.left) {
        for (size_t i = 0; i < pad; i++) {
            output.put(' ');
        }
    }
}

void fill(Output& output, const Conversion& conversion, int number, const char* name)
{
    if (conversion.kind == 'd') {
        char digits[16];
        size_t length = 0;
        // Widened before negating, since the lowest int has no positive counterpart in an int.
        long long magnitude = number < 0 ? -static_cast<long long>(number) : number;
        // Runs at least once so that 0 yields a digit; digits come out last first and are reversed
        // below.
        do {
            digits[length++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        for (size_t i = 0; i < length / 2; i++) {
            char c = digits[i];
            digits[i] = digits[length - 1 - i];
            digits[length - 1 - i] = c;
        }
        put_padded(output, conversion, digits, length, number < 0);
        return;
    }
    const char* text = name != nullptr ? name : "";
    size_t length = std::strlen(text);
    if (conversion.precision >= 0 && static_cast<size_t>(conversion.precision) < length) {
        length = conversion.precision;
    }
    Conversion plain = conversion;
    // Names are padded with spaces even when the zero flag is set.
    plain.zero = false;
    put_padded(output, plain, text, length, false);
}

// Fills the first conversion of each kind asked for: 'd' (the number), 's' (the name), or 'b' both.
void format(char* out, size_t size, const char* text, char kind, int number, const char* name)
{
    Output output(out, size);
    if (text == nullptr) {
        return;
    }
    // The kind that was not asked for starts as already filled, so its conversions are copied; 'b'
    // leaves both open.
    bool filled_number = kind == 's';
    bool filled_name = kind == 'd';
    for (size_t at = 0; text[at] != '\0';) {
        if (text[at] != '%') {
            output.put(text[at++]);
            continue;
        }
        if (text[at + 1] == '%') {
            output.put('%');
            at += 2;
            continue;
        }
        Conversion conversion = parse(text + at);
        bool* filled = conversion.kind == 'd' ? &filled_number : (conversion.kind == 's' ? &filled_name : nullptr);
        if (filled != nullptr && !*filled) {
            fill(output, conversion, number, name);
            *filled = true;
            at += conversion.length;
            continue;
        }
        // Only the '%' is copied here; the rest of the conversion follows as ordinary characters
        // on later rounds.
        output.put(text[at++]);
    }
}

} // namespace

void message_format_int(char* out, size_t size, const char* text, int value)
{
    format(out, size, text, 'd', value, nullptr);
}

void message_format_text(char* out, size_t size, const char* text, const char* value)
{
    format(out, size, text, 's', 0, value);
}

void message_format_int_text(char* out, size_t size, const char* text, int number, const char* name)
{
    format(out, size, text, 'b', number, name);
}

} // namespace drovane
