// Feeds arbitrary bytes to init_message as the bad-word list, then masks a message file with it.
#include <cstdint>
#include <string>

#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/base/message.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

bool set_up()
{
    const char* texts = "{1}{}{Darn it, heck.}\n{2}{}{}\n{3}{}{a b c d e f g h i j k l m n o p q r s t u v w x y z}\n"
                        "{4}{}{aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa}\n";
    if (!test::write_file(test::fuzz_dir().join("text/english/words.msg"), std::string(texts))) {
        return false;
    }
    if (!config_init(&game_config)) {
        return false;
    }
    config_set_string(&game_config, "system", "language", "english");
    config_set_value(&game_config, "preferences", "language_filter", 1);
    return test::fuzz_db_open();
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

    exit_message();
    init_message();
    MessageList list;
    message_init(&list);
    message_load(&list, "words.msg");
    message_filter(&list);
    MessageListItem item{};
    for (int num = 1; num <= 4; num++) {
        getmsg(&list, &item, num);
    }
    message_exit(&list);
    return 0;
}
