// Feeds arbitrary bytes to init_message as the bad-word list, then masks a message file with it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "game/config.h"
#include "game/gconfig.h"
#include "game/message.h"
#include "plib/db/db.h"

using namespace drovane;

namespace {

std::string root;

void remove_scratch()
{
    std::remove((root + "/text/english/words.msg").c_str());
    std::remove((root + "/data/badwords.txt").c_str());
    rmdir((root + "/text/english").c_str());
    rmdir((root + "/text").c_str());
    rmdir((root + "/data").c_str());
    rmdir(root.c_str());
}

bool set_up()
{
    char pattern[] = "/tmp/badwords_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        return false;
    }
    root = made;
    std::atexit(remove_scratch);
    mkdir((root + "/text").c_str(), 0755);
    mkdir((root + "/text/english").c_str(), 0755);
    mkdir((root + "/data").c_str(), 0755);
    FILE* texts = std::fopen((root + "/text/english/words.msg").c_str(), "wb");
    if (texts == nullptr) {
        return false;
    }
    std::fputs("{1}{}{Darn it, heck.}\n{2}{}{}\n{3}{}{a b c d e f g h i j k l m n o p q r s t u v w x y z}\n"
               "{4}{}{aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa}\n",
        texts);
    std::fclose(texts);
    if (!config_init(&game_config)) {
        return false;
    }
    config_set_string(&game_config, "system", "language", "english");
    config_set_value(&game_config, "preferences", "language_filter", 1);
    return db_init(nullptr, nullptr, root.c_str(), 0) != DB_INVALID;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    if (!ready) {
        return 0;
    }
    FILE* f = std::fopen((root + "/data/badwords.txt").c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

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
