// Feeds arbitrary bytes to message_load as a message file of the patch directory, then filters and looks up.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "game/config.h"
#include "game/gconfig.h"
#include "game/message.h"
#include "game/roll.h"
#include "plib/db/db.h"

using namespace drovane;

namespace {

std::string root;

void remove_scratch()
{
    std::remove((root + "/text/english/fuzz.msg").c_str());
    std::remove((root + "/data/badwords.txt").c_str());
    rmdir((root + "/text/english").c_str());
    rmdir((root + "/text").c_str());
    rmdir((root + "/data").c_str());
    rmdir(root.c_str());
}

bool set_up()
{
    char pattern[] = "/tmp/message_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        return false;
    }
    root = made;
    std::atexit(remove_scratch);
    mkdir((root + "/text").c_str(), 0755);
    mkdir((root + "/text/english").c_str(), 0755);
    mkdir((root + "/data").c_str(), 0755);
    FILE* words = std::fopen((root + "/data/badwords.txt").c_str(), "wb");
    if (words == nullptr) {
        return false;
    }
    std::fputs("darn\nheck\r\n", words);
    std::fclose(words);
    if (!config_init(&game_config)) {
        return false;
    }
    config_set_string(&game_config, "system", "language", "english");
    config_set_value(&game_config, "preferences", "language_filter", 1);
    if (db_init(nullptr, nullptr, root.c_str(), 0) == DB_INVALID) {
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
    FILE* f = std::fopen((root + "/text/english/fuzz.msg").c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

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
