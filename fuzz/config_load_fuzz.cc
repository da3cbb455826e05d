// Feeds arbitrary bytes to config_load as a host file and as command-line arguments, then saves the result.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/base/config.h"

using namespace drovane;

namespace {

std::string dir;

void remove_scratch()
{
    std::remove((dir + "/in.cfg").c_str());
    std::remove((dir + "/out.cfg").c_str());
    rmdir(dir.c_str());
}

std::string scratch_path(const char* name)
{
    if (dir.empty()) {
        char pattern[] = "/tmp/config_fuzz_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            std::abort();
        }
        dir = made;
        std::atexit(remove_scratch);
    }
    return dir + "/" + name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string in = scratch_path("in.cfg");
    FILE* f = std::fopen(in.c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    Config config;
    if (!config_init(&config)) {
        return 0;
    }
    config_load(&config, in.c_str(), false);

    // The same bytes as NUL-separated arguments.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    size_t start = 0;
    while (start <= text.size() && args.size() < 64) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    config_cmd_line_parse(&config, static_cast<int>(argv.size()), argv.data());

    for (int s = 0; s < config.count; s++) {
        auto* keys = static_cast<assoc_array*>(config.entries[s].value);
        for (int k = 0; k < keys->count; k++) {
            int values[4];
            double d;
            bool b;
            config_get_values(&config, config.entries[s].key, keys->entries[k].key, values, 4);
            config_get_double(&config, config.entries[s].key, keys->entries[k].key, &d);
            configGetBool(&config, config.entries[s].key, keys->entries[k].key, &b);
        }
    }
    config_save(&config, scratch_path("out.cfg").c_str(), false);
    config_exit(&config);
    return 0;
}
