// Feeds arbitrary bytes to message_load as a message file of the patch directory. The target reads the file
// on its own ({number}{audio}{text} entries, line ends dropped inside fields, 1023 characters a field, a
// signed decimal number, a stray closing brace an error) and checks:
// - the load's result, and every entry of the list (number order, audio, text), also the entries kept before
//   an error;
// - the same file merged into a list that already holds entries: its numbers replace theirs;
// - getmsg of every number, and of a missing one ("Error", the request's audio left alone);
// - the bad-word filter over the loaded texts against the target's own masking.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/base/message.h"
#include "game/rules/roll.h"
#include "message_model.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

const char kBadWords[] = "darn\nheck\r\n";
// A list that the input merges into: numbers a file is likely to repeat, and some it is not.
const char kBase[] = "{-5}{base}{from the base}\n{0}{}{zero}\n{1}{}{one}\n{2}{a}{two}\n{100}{}{hundred}\n"
                     "{2147483647}{}{top}\n";

bool set_up()
{
    if (!test::write_file(test::fuzz_dir().join("data/badwords.txt"), std::string(kBadWords))
        || !test::write_file(test::fuzz_dir().join("text/english/base.msg"), std::string(kBase))) {
        return false;
    }
    if (!config_init(&game_config)) {
        return false;
    }
    config_set_string(&game_config, "system", "language", "english");
    config_set_value(&game_config, "preferences", "language_filter", 1);
    if (!test::fuzz_db_open()) {
        return false;
    }
    roll_set_seed(1);
    return init_message() == 0;
}

[[noreturn]] void fail(const char* what, int num)
{
    std::fprintf(stderr, "message_load_fuzz: %s (entry %d)\n", what, num);
    std::abort();
}

void expect_list(MessageList* list, const fuzzmodel::MessageMap& expected, const char* which)
{
    if (list->count != static_cast<int>(expected.size())) {
        std::fprintf(stderr, "message_load_fuzz: %s holds %d entries, expected %zu\n", which, list->count,
            expected.size());
        std::abort();
    }
    int i = 0;
    for (const auto& [num, fields] : expected) {
        const MessageListItem& entry = list->entries[i++];
        if (entry.num != num) {
            fail("number out of place", entry.num);
        }
        if (fields.first != entry.audio) {
            fail("audio differs", num);
        }
        if (fields.second != entry.text) {
            fail("text differs", num);
        }
        MessageListItem request{};
        char* text = getmsg(list, &request, num);
        if (text != entry.text || request.text != entry.text || request.audio != entry.audio || request.num != num) {
            fail("getmsg misses", num);
        }
    }
    // A number the list lacks: "Error", and the request's audio as it was.
    int missing = 123456;
    while (expected.count(missing) != 0) {
        missing++;
    }
    char audio[] = "kept";
    MessageListItem request{ 0, audio, nullptr };
    if (std::strcmp(getmsg(list, &request, missing), "Error") != 0 || request.audio != audio
        || message_search(list, &request)) {
        fail("a missing number is found", missing);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    if (!ready) {
        return 0;
    }
    if (!test::fuzz_write_input("text/english/fuzz.msg", data, size)) {
        return 0;
    }

    fuzzmodel::MessageMap expected;
    bool whole = fuzzmodel::read_messages(data, size, expected);
    MessageList list;
    message_init(&list);
    if (message_load(&list, "fuzz.msg") != whole) {
        fail(whole ? "a whole file is refused" : "a damaged file loads as whole", -1);
    }
    expect_list(&list, expected, "the list");

    // Merged over a list that holds entries already.
    fuzzmodel::MessageMap merged;
    fuzzmodel::read_messages(reinterpret_cast<const uint8_t*>(kBase), sizeof(kBase) - 1, merged);
    fuzzmodel::read_messages(data, size, merged);
    MessageList base;
    message_init(&base);
    if (!message_load(&base, "base.msg") || message_load(&base, "fuzz.msg") != whole) {
        fail("the merged load's result differs", -1);
    }
    expect_list(&base, merged, "the merged list");
    message_exit(&base);

    // The filter masks DARN and HECK as whole words, whatever their case.
    std::vector<std::string> texts;
    for (const auto& entry : expected) {
        texts.push_back(entry.second.second);
    }
    if (!message_filter(&list)) {
        fail("the filter refuses a list", -1);
    }
    std::vector<std::string> filtered;
    for (int i = 0; i < list.count; i++) {
        filtered.emplace_back(list.entries[i].text);
    }
    if (!fuzzmodel::filtered_as_expected(texts, fuzzmodel::read_bad_words(
            reinterpret_cast<const uint8_t*>(kBadWords), sizeof(kBadWords) - 1), filtered)) {
        fail("the filter masks otherwise", -1);
    }
    message_exit(&list);
    if (list.count != 0 || list.entries != nullptr) {
        fail("message_exit leaves entries", -1);
    }
    return 0;
}
