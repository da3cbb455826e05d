// Message lists: the file syntax, merging, lookups, errors and the bad-word filter.
#include "game/base/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/rules/roll.h"
#include "plib/db/db.h"
#include "support/debug_capture.h"
#include "support/message_writer.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Loads message files from a scratch directory through the real database and configuration code,
// then checks the resulting list, the return value and the debug text. The fixture sets the
// language first, because message paths are built from it, and opens the database on the scratch
// directory. Tests write a file, load it into the shared list and compare a copy of the entries in
// list order, so sorting and merging are checked together. The filter tests build on the same
// fixture and add a bad-word file, the preference that turns masking on, and a seeded dice roll
// that makes the symbols predictable.
class MessageTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config_init(&game_config));
        ASSERT_TRUE(config_set_string(&game_config, "system", "language", "english"));
        ASSERT_TRUE(write_file(dir.join("data/placeholder"), std::string("")));
        db = db_init(nullptr, nullptr, dir.path().c_str(), 0);
        ASSERT_NE(db, DB_INVALID);
        message_init(&list);
    }

    // The list and the bad words are released while the database and configuration are still open.
    // The bad-word cleanup runs even for tests that loaded none.
    void TearDown() override
    {
        message_exit(&list);
        exit_message();
        db_close(db);
        config_exit(&game_config);
    }

    // A failed assertion here leaves only this helper; the calling test continues and would then
    // fail on the load.
    void write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(write_message_file(dir.path(), "english", name, text));
    }

    // Copies the texts, so the result stays valid after the list is reloaded or filtered.
    std::vector<std::pair<int, std::string>> entries() const
    {
        std::vector<std::pair<int, std::string>> out;
        for (int i = 0; i < list.count; i++) {
            out.emplace_back(list.entries[i].num, list.entries[i].text);
        }
        return out;
    }

    ScratchDir dir;
    DB_DATABASE* db = DB_INVALID;
    MessageList list{};
};

using Entries = std::vector<std::pair<int, std::string>>;

TEST_F(MessageTest, LoadsSortsMergesAndLooksUp)
{
    // The records are out of order and 100 occurs twice, where the later text wins. The plus sign
    // of "+7" is accepted, while the blanks in the last number end the load with a failure.
    write("misc.msg", message_text({{"300", "", "Third"}, {"-5", "speech1", "Minus five"}, {"100", "", "Hello"},
                          {"+7", "", "Plus"}, {"100", "", "Replaced"}}) +
            "{ 200 }{}{a number with blanks}\n");
    DebugCapture capture;
    EXPECT_FALSE(message_load(&list, "misc.msg"));
    // Everything up to the bad number field was kept.
    EXPECT_EQ(entries(), (Entries{{-5, "Minus five"}, {7, "Plus"}, {100, "Replaced"}, {300, "Third"}}));
    EXPECT_NE(capture.text().find("\nError parsing number.\n"), std::string::npos);

    write("game.msg", "{100}{}{From game}\n{1}\n{voice}\n{Wrapped\nover\r\nlines}\n{+}{}{Zero}");
    // The upper-case name must find the lower-case file. Loading into the filled list merges: 100
    // is replaced, 0 and 1 are added, and the rest stays. Line breaks between fields are skipped
    // and those inside a text are dropped, while a lone plus sign reads as 0.
    EXPECT_TRUE(message_load(&list, "GAME.MSG"));
    EXPECT_EQ(entries(), (Entries{{-5, "Minus five"}, {0, "Zero"}, {1, "Wrappedoverlines"}, {7, "Plus"},
                             {100, "From game"}, {300, "Third"}}));

    MessageListItem item{};
    // The number in the item is the search key; a successful search fills in the other fields.
    item.num = -5;
    ASSERT_TRUE(message_search(&list, &item));
    EXPECT_STREQ(item.audio, "speech1");
    EXPECT_STREQ(getmsg(&list, &item, 1), "Wrappedoverlines");
    EXPECT_STREQ(item.audio, "voice");

    capture.clear();
    EXPECT_STREQ(getmsg(&list, &item, 2), "Error");
    // A failed lookup stores the requested number but leaves the audio name of the previous hit,
    // so callers cannot use the audio field to detect a miss.
    EXPECT_STREQ(item.audio, "voice");
    EXPECT_EQ(item.num, 2);
    EXPECT_EQ(capture.text(), "\n ** String not found @ getmsg(), MESSAGE **\n");
    // Number 1 exists in the list, so this result comes from the null list and not from a missing
    // entry.
    EXPECT_STREQ(getmsg(nullptr, &item, 1), "Error");
    EXPECT_FALSE(message_search(&list, nullptr));
}

TEST_F(MessageTest, SyntaxErrorsKeepTheEntriesBeforeThem)
{
    struct Case {
        const char* what;
        std::string text;
        Entries kept;
        // Fragments that must appear in the debug output. An empty list also means that the load
        // has to succeed.
        std::vector<std::string> messages;
    } cases[] = {
        {"stray closing brace", "{1}{}{one}\n}\n{2}{}{two}", {{1, "one"}},
            {"\nError reading message file - mismatched delimiters.\n", "Error loading message file text\\english\\bad.msg at offset "}},
        {"closing brace before the audio field", "{1}{}{one}{2} }{}{two}", {{1, "one"}},
            {"\nError reading message file - mismatched delimiters.\n\nError loading audio field.\n"}},
        {"end of file in the text field", "{1}{}{one}{2}{}{tw", {{1, "one"}},
            {"\nError reading message file - EOF reached.\n\nError loading text field.\n"}},
        {"end of file before the text field", "{1}{}", {},
            {"\nError reading message file - EOF reached.\n\nError loading text field.\n"}},
        {"end of file in the number", "{12", {}, {"\nError reading message file - EOF reached.\n"}},
        {"blank in the number", "{ 5}{}{x}", {}, {"\nError parsing number.\n"}},
        {"empty number", "{}{}{x}", {}, {"\nError parsing number.\n"}},
        {"number too large", "{99999999999}{}{x}", {}, {"\nError parsing number.\n"}},
        {"text of 1024 characters", "{1}{}{" + std::string(1024, 't') + "}", {},
            {"\nError reading message file - text exceeds limit.\n\nError loading text field.\n"}},
        {"text of 1023 characters", "{1}{}{" + std::string(1023, 't') + "}", {{1, std::string(1023, 't')}}, {}},
        {"opening brace inside a field", "{1}{}{a{b}", {{1, "a{b"}}, {}},
        {"empty file", "", {}, {}},
    };
    for (Case& c : cases) {
        // Empties the list between cases without a new init call, so a cleared list must be ready
        // for loading again.
        message_exit(&list);
        write("bad.msg", c.text);
        // Created anew for each case, so messages from an earlier one cannot satisfy this one's
        // search.
        DebugCapture capture;
        EXPECT_EQ(message_load(&list, "bad.msg"), c.messages.empty()) << c.what;
        EXPECT_EQ(entries(), c.kept) << c.what;
        for (const std::string& m : c.messages) {
            EXPECT_NE(capture.text().find(m), std::string::npos) << c.what << ": " << capture.text();
        }
    }
}

TEST_F(MessageTest, PathsComeFromTheLanguageAndStayInsideTheTextTree)
{
    char path[64];
    ASSERT_TRUE(message_make_path(path, sizeof(path), "misc.msg"));
    EXPECT_STREQ(path, "text\\english\\misc.msg");
    char small[8];
    ASSERT_TRUE(message_make_path(small, sizeof(small), "misc.msg"));
    // Eight bytes hold seven characters and the terminator. The path is cut to fit and the call
    // still reports success, so a caller gets no sign of the truncation.
    EXPECT_STREQ(small, "text\\en");
    EXPECT_FALSE(message_make_path(nullptr, 8, "x"));

    write("misc.msg", "{1}{}{x}");
    // Real files wait at the places an escaping path would reach, here and in the text folder, so
    // those refusals cannot be explained by a missing file.
    ASSERT_TRUE(write_file(dir.join("secret.msg"), std::string("{1}{}{secret}")));
    ASSERT_TRUE(write_file(dir.join("text/secret.msg"), std::string("{1}{}{secret}")));
    EXPECT_FALSE(message_load(&list, "..\\..\\secret.msg"));
    // For example, ".." would lead to the file in the root and "english\.." to the one in the text
    // folder. An empty language would also end up in the text folder.
    for (const char* language : {"..", "english\\..", "/tmp", "@english", ""}) {
        ASSERT_TRUE(config_set_string(&game_config, "system", "language", language));
        EXPECT_FALSE(message_load(&list, "secret.msg")) << language;
        EXPECT_FALSE(message_load(&list, "misc.msg")) << language;
    }
    EXPECT_EQ(list.count, 0);

    // A fresh configuration has no language entry at all, which must fail just like an unusable
    // one.
    config_exit(&game_config);
    ASSERT_TRUE(config_init(&game_config));
    EXPECT_FALSE(message_make_path(path, sizeof(path), "misc.msg"));
    EXPECT_FALSE(message_load(&list, "misc.msg"));
    EXPECT_FALSE(message_load(nullptr, "misc.msg"));
    EXPECT_FALSE(message_load(&list, nullptr));
}

TEST_F(MessageTest, BadWordListLoading)
{
    EXPECT_EQ(init_message(), -1);
    ASSERT_TRUE(write_file(dir.join("data/badwords.txt"), std::string("")));
    // An empty word file counts as a failure, the same as a missing one.
    EXPECT_EQ(init_message(), -1);
    // Covers a CR LF ending, a plain LF and a last word with no line ending; each must count as
    // one word.
    ASSERT_TRUE(write_file(dir.join("data/badwords.txt"), std::string("darn\r\nHeck\nblast")));
    EXPECT_EQ(init_message(), 0);
    EXPECT_EQ(message_bad_word_count(), 3);
    exit_message();
    EXPECT_EQ(message_bad_word_count(), 0);
}

class FilterTest : public MessageTest {
protected:
    void SetUp() override
    {
        // The base setup has to come first, since loading the words needs the open database and
        // the preference needs the configuration.
        MessageTest::SetUp();
        ASSERT_TRUE(write_file(dir.join("data/badwords.txt"), std::string("darn\nHECK\n\n")));
        ASSERT_EQ(init_message(), 0);
        ASSERT_TRUE(config_set_value(&game_config, "preferences", "language_filter", 1));
    }

    // Seeds the dice so that the filter's symbol cycle starts at symbol `k`.
    void seed_for_start(int k)
    {
        for (int seed = 1; seed < 10000; seed++) {
            roll_set_seed(seed);
            // The roll gives 1 to 29 and the cycle counts from 0, so `k` must lie between 0 and
            // 28. This relies on the filter making the same roll first.
            if (roll_random(1, 29) - 1 == k) {
                // The trial roll used up the first number, so the seed is set again to let the
                // filter draw it.
                roll_set_seed(seed);
                return;
            }
        }
        FAIL() << "no seed starts the cycle at " << k;
    }
};

TEST_F(FilterTest, MasksWholeWordsWithTheSymbolCycle)
{
    write("taunts.msg", message_text({
                            {"1", "", "darn it"},
                            {"2", "", "Darned adarn DARN."},
                            {"3", "", "heck, Heck!"},
                            {"4", "", "nothing here"},
                        }));
    ASSERT_TRUE(message_load(&list, "taunts.msg"));
    seed_for_start(0);
    ASSERT_TRUE(message_filter(&list));
    // Symbols run on from entry to entry: "!@#$" then "%&*@" then "#*!&" and "$%#&".
    EXPECT_EQ(entries(), (Entries{{1, "!@#$ it"}, {2, "Darned adarn %&*@."}, {3, "#*!&, $%#&!"}, {4, "nothing here"}}));

    // Masking overwrites the texts in place, so the original words have to be loaded again for a
    // second run.
    message_exit(&list);
    ASSERT_TRUE(message_load(&list, "taunts.msg"));
    // Checks the wrap-around: symbols 27 and 28 are "@&", then the cycle returns to 0 and 1, "!@".
    seed_for_start(27);
    ASSERT_TRUE(message_filter(&list));
    EXPECT_EQ(list.entries[0].text, std::string("@&!@ it"));
}

TEST_F(FilterTest, FilterOffMissingOrEmptyChangesNothing)
{
    write("taunts.msg", "{1}{}{darn it}");
    ASSERT_TRUE(message_load(&list, "taunts.msg"));
    // Only the value 1 switches masking on. Other numbers and words leave the texts alone, and the
    // call still succeeds.
    for (const char* setting : {"0", "2", "yes"}) {
        ASSERT_TRUE(config_set_string(&game_config, "preferences", "language_filter", setting));
        EXPECT_TRUE(message_filter(&list));
        EXPECT_STREQ(list.entries[0].text, "darn it") << setting;
    }
    ASSERT_TRUE(config_set_string(&game_config, "preferences", "language_filter", "1"));
    // The filter is switched on now but no bad words are loaded, which counts as success with
    // nothing to mask.
    exit_message();
    EXPECT_TRUE(message_filter(&list));
    EXPECT_STREQ(list.entries[0].text, "darn it");
    EXPECT_FALSE(message_filter(nullptr));
    MessageList empty{};
    EXPECT_TRUE(message_filter(&empty));
}

} // namespace
