// Message texts with several values: each conversion takes the next value of its kind, and nothing in a
// text can make the formatter read a value it was not given.
#include "game/base/message_format.h"

#include <gtest/gtest.h>

#include <string>

using namespace drovane;

namespace {

TEST(MessageFormat, EachConversionTakesTheNextValueOfItsKind)
{
    const MessageArg values[] = {message_arg(20), message_arg(30), message_arg("gun"), message_arg(7),
        message_arg(12), message_arg("slugs")};
    struct Case {
        const char* text;
        size_t count;
        const char* expected;
    } cases[] = {
        {"%d/%d %s %d/%d %s", 6, "20/30 gun 7/12 slugs"},
        // Names and numbers keep their own order whichever kind comes first.
        {"%s holds %d of %i", 6, "gun holds 20 of 30"},
        // A conversion with no value of its kind left, and any other conversion, stays as written.
        {"%d %d %d %d %d %s %s %s", 6, "20 30 7 12 %d gun slugs %s"},
        {"%n%x %5.1s%%", 6, "%n%x     g%"},
        {"%d and %s", 0, "%d and %s"},
    };
    for (const Case& c : cases) {
        char out[64];
        message_format_args(out, sizeof(out), c.text, values, c.count);
        EXPECT_EQ(std::string(out), c.expected) << c.text;
    }
    char tiny[6];
    message_format_args(tiny, sizeof(tiny), "%s%s", values + 2, 4);
    EXPECT_EQ(std::string(tiny), "gunsl");
    message_format_args(tiny, sizeof(tiny), "%d", nullptr, 3);
    EXPECT_EQ(std::string(tiny), "%d");
}

} // namespace
