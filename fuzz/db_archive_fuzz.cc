// Opens arbitrary bytes as an archive, then opens, reads, seeks and lists every member its
// directory names.
#include "plib/db/db.h"
#include "plib/db/db_internal.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace drovane;

namespace {

// Members are read up to this many bytes; a forged length must not make one input run long.
constexpr long READ_LIMIT = 1 << 20;

void exercise_member(const std::string& name)
{
    dir_entry_s entry {};
    if (db_dir_entry(name.c_str(), &entry) != 0)
        return;
    for (const char* mode : { "rb", "rt" }) {
        DB_FILE* f = db_fopen(name.c_str(), mode);
        if (f == nullptr)
            continue;
        long length = db_filelength(f);
        unsigned char buf[1024];
        long total = 0;
        while (total < READ_LIMIT) {
            size_t got = db_fread(buf, 1, sizeof(buf), f);
            if (got == 0)
                break;
            total += static_cast<long>(got);
        }
        db_fseek(f, length / 2, SEEK_SET);
        for (int i = 0; i < 40 && db_fgetc(f) != -1; i++) {
        }
        db_ungetc('x', f);
        char line[64];
        db_fgets(line, sizeof(line), f);
        db_fseek(f, 0, SEEK_END);
        db_fseek(f, -1, SEEK_CUR);
        db_fgetc(f);
        db_rewind(f);
        db_fgetc(f);
        db_fclose(f);
    }
    if (entry.length >= 0 && entry.length <= READ_LIMIT) {
        std::vector<unsigned char> whole(static_cast<size_t>(entry.length) + 1);
        db_read_to_buf(name.c_str(), whole.data(), static_cast<size_t>(entry.length));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string path = "/tmp/db_archive_fuzz." + std::to_string(getpid()) + ".dat";
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    if (size > 0)
        fwrite(data, 1, size, out);
    fclose(out);

    DB_DATABASE* db = db_init(path.c_str(), nullptr, nullptr, 1);
    if (db != DB_INVALID) {
        std::vector<std::string> names;
        for (int d = 0; d < db->root.count && names.size() < 64; d++) {
            const char* dir = db->root.entries[d].key;
            assoc_array* table = &db->entries[d];
            for (int i = 0; i < table->count && names.size() < 64; i++) {
                std::string file = table->entries[i].key;
                names.push_back(d == 0 ? file : std::string(dir) + "\\" + file);
            }
        }
        for (const std::string& name : names)
            exercise_member(name);
        char** list = nullptr;
        db_get_file_list("*.DAT", &list, nullptr, 0);
        db_free_file_list(&list, nullptr);
        db_exit();
    }
    unlink(path.c_str());
    return 0;
}
