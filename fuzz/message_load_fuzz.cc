// Feeds arbitrary bytes to message_load as a message file of the patch directory, then filters and looks up.
#include <cstdint>
#include <string>

#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/base/message.h"
#include "game/rules/roll.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

bool set_up()
{
    if (!test::write_file(test::fuzz_dir().join("data/badwords.txt"), std::string("darn\nheck\r\n"))) {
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

    MessageList list;
    message_init(&list);
    message_load(&list, "fuzz.msg");
    message_load(&list, "fuzz.msg");
    message_filter(&list);
    MessageListItem item{};
    for (int i = 0; i < list.count; i++) {
        getmsg(&list, &item, list.entries[i].num);
    }
    getmsg(&list, &item, 123456);
    message_exit(&list);
    return 0;
}
