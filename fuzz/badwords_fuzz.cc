// Feeds arbitrary bytes to init_message as the bad-word list, then masks a message file with it. The target
// reads the list on its own (lines of at most 79 bytes as the line reader hands them out, the line feed and
// then a carriage return removed, upper-cased) and checks:
// - that a list without a line is refused (-1, no words) and any other is taken with one word a line;
// - the masking of fixed texts and of texts built from the input's own words (in other cases, inside longer
//   words, between symbols, twice over) against the target's own filter, for some start of the symbol cycle;
// - that with the filter preference off nothing is masked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/base/message.h"
#include "message_model.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

const std::vector<std::string> kFixedTexts = {
    "Darn it, heck.",
    "",
    "a b c d e f g h i j k l m n o p q r s t u v w x y z",
    std::string(70, 'a'),
    "Z@z [a] `b` {c 1x2 x_y XX-xx",
};

bool set_up()
{
    if (!config_init(&game_config)) {
        return false;
    }
    config_set_string(&game_config, "system", "language", "english");
    config_set_value(&game_config, "preferences", "language_filter", 1);
    return test::fuzz_db_open();
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "badwords_fuzz: %s\n", what);
    std::abort();
}

std::string lower_ascii(const std::string& word)
{
    std::string out = word;
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return out;
}

// The texts to mask: the fixed ones, then for each of the first words that a text field can hold, the word
// as a word, inside other words and next to symbols, in lower and upper case.
std::vector<std::string> texts_for(const std::vector<std::string>& words)
{
    std::vector<std::string> texts = kFixedTexts;
    size_t used = 0;
    for (const std::string& word : words) {
        if (word.empty() || word.find_first_of(std::string("{}\r\n\0", 5)) != std::string::npos) {
            continue;
        }
        std::string low = lower_ascii(word);
        texts.push_back(low);
        texts.push_back(word + " " + low + "s x" + low + " " + low + low);
        texts.push_back("(" + low + ")@" + word + "_" + low + "Z" + low + "`" + low + "[" + word + "{");
        if (++used == 8) {
            break;
        }
    }
    return texts;
}

std::string message_file(const std::vector<std::string>& texts)
{
    std::string file;
    for (size_t i = 0; i < texts.size(); i++) {
        file += "{" + std::to_string(i + 1) + "}{}{" + texts[i] + "}\n";
    }
    return file;
}

std::vector<std::string> load_texts(const std::vector<std::string>& texts, bool filter)
{
    MessageList list;
    message_init(&list);
    if (!message_load(&list, "words.msg") || list.count != static_cast<int>(texts.size())) {
        fail("the texts to mask do not load");
    }
    if (filter && !message_filter(&list)) {
        fail("the filter refuses a list");
    }
    std::vector<std::string> out;
    for (int i = 0; i < list.count; i++) {
        out.emplace_back(list.entries[i].text);
    }
    message_exit(&list);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    if (!ready) {
        return 0;
    }
    if (!test::fuzz_write_input("data/badwords.txt", data, size)) {
        return 0;
    }
    std::vector<std::string> words = fuzzmodel::read_bad_words(data, size);
    std::vector<std::string> texts = texts_for(words);
    if (!test::write_file(test::fuzz_dir().join("text/english/words.msg"), message_file(texts))) {
        return 0;
    }

    exit_message();
    if (message_bad_word_count() != 0) {
        fail("exit_message keeps words");
    }
    int result = init_message();
    if (result != (words.empty() ? -1 : 0)) {
        fail(words.empty() ? "a list without lines is taken" : "a list is refused");
    }
    if (message_bad_word_count() != static_cast<int>(words.size())) {
        std::fprintf(stderr, "badwords_fuzz: %d words, expected %zu\n", message_bad_word_count(), words.size());
        std::abort();
    }

    std::vector<std::string> masked = load_texts(texts, true);
    if (!fuzzmodel::filtered_as_expected(texts, words, masked)) {
        for (size_t i = 0; i < masked.size(); i++) {
            if (masked[i] != texts[i]) {
                std::fprintf(stderr, "badwords_fuzz: masked text %zu: %s\n", i + 1, masked[i].c_str());
            }
        }
        fail("the texts are masked otherwise");
    }

    config_set_value(&game_config, "preferences", "language_filter", 0);
    bool unchanged = load_texts(texts, true) == texts;
    config_set_value(&game_config, "preferences", "language_filter", 1);
    if (!unchanged) {
        fail("texts are masked with the filter off");
    }
    return 0;
}
