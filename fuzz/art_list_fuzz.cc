// Art lists: the bytes become the critter list and the heads list of an otherwise fixed art tree. The target
// reads the lines itself (as the host's line read gives them, at most 199 bytes each) and each entry (cut at the
// first space, comma, semicolon, tab or line break, at most 12 characters): the list reader and start-up must
// give exactly that many names, each as read; every critter's alias is the number after its line's first comma
// (0 without one) and every head's fidget counts the three numbers after its name. The names built for critter
// and head FIDs must be the folder, the entry (the alias's entry for aliased animations) and the letters, and
// none for an entry that would leave its folder.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/art.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

test::ScratchDir* dir = nullptr;

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The lines as a line read into a 200-byte buffer gives them, each as the C text it holds.
std::vector<std::string> read_lines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && end - at < 199 && data[end] != '\n')
            end++;
        if (end < size && end - at < 199)
            end++; // the line break stays in the line
        std::string line(reinterpret_cast<const char*>(data + at), end - at);
        lines.push_back(line.substr(0, line.find('\0')));
        at = end;
    }
    return lines;
}

std::string entry_of(const std::string& line)
{
    return line.substr(0, std::min<size_t>(line.find_first_of(" ,;\t\n"), 12));
}

// A decimal number as the C library reads one: blanks, a sign, digits; held to the int range.
long long number_at(const std::string& text, size_t* at)
{
    size_t i = *at;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    size_t digits = i;
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 40);
        i++;
    }
    if (i == digits)
        return 0; // nothing read: the next search starts where this one did
    *at = i;
    value = negative ? -value : value;
    return std::max<long long>(std::min<long long>(value, 0x7FFFFFFF), -0x7FFFFFFF);
}

// An entry names a file inside its folder only without separators, a drive or a parent; a leading '@' names
// none either.
bool plain(const std::string& entry)
{
    return !entry.empty() && entry[0] != '@' && entry != "." && entry != ".."
        && entry.find_first_of("\\/:") == std::string::npos;
}

// A FID by its bit layout, with the direction field 0 (one file for all directions).
int fid_of(int type, int index, int anim, int weapon)
{
    return type << 24 | anim << 16 | weapon << 12 | index;
}

void check_name(int fid, const std::string& entry, const std::string& expected)
{
    char* name = art_get_name(fid);
    if (!plain(entry)) {
        check(name == nullptr);
        return;
    }
    check(name != nullptr && expected == name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = new test::ScratchDir();
    const char* names[11] = { "items", "critters", "scenery", "walls", "tiles", "misc", "intrface", "inven", "heads",
        "backgrnd", "devivaru" };
    for (const char* name : names)
        test::write_file(dir->join(std::string("art/") + name + "/" + name + ".lst"), std::string("a.frm\n"));
    critter_db_handle = db_init(nullptr, nullptr, dir->path().c_str(), 0);
    config_init(&game_config);
    config_set_value(&game_config, "system", "art_cache_size", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    test::write_file(dir->join("art/critters/critters.lst"), bytes);
    test::write_file(dir->join("art/heads/heads.lst"), bytes);

    std::vector<std::string> lines = read_lines(data, size);
    std::vector<std::string> entries;
    for (const std::string& line : lines)
        entries.push_back(entry_of(line));
    int count = static_cast<int>(lines.size());

    char* names = nullptr;
    int read = -1;
    // A list without lines has no names to allocate, which the reader takes for a failure.
    if (count == 0) {
        check(art_read_lst("art\\critters\\critters.lst", &names, &read) == -1 && art_init() == -1);
        art_exit();
        return 0;
    }
    check(art_read_lst("art\\critters\\critters.lst", &names, &read) == 0);
    check(read == count);
    for (int i = 0; i < count; i++)
        check(entries[static_cast<size_t>(i)] == names + i * ART_NAME_SLOT);
    mem_free(names);

    check(art_init() == 0);
    check(art_total(OBJ_TYPE_CRITTER) == count && art_total(OBJ_TYPE_HEAD) == count);
    for (int i = 0; i < count && i < 256; i++) {
        const std::string& line = lines[static_cast<size_t>(i)];
        const std::string& entry = entries[static_cast<size_t>(i)];
        char base[16];
        for (int type : { OBJ_TYPE_CRITTER, OBJ_TYPE_HEAD }) {
            check(art_get_base_name(type, i, base) == 0 && entry == base);
        }

        long long alias = 0;
        long long fidgets[3] = { 0, 0, 0 };
        size_t comma = line.find(',');
        if (comma != std::string::npos) {
            size_t at = comma + 1;
            alias = number_at(line, &at);
            at = comma;
            for (long long& value : fidgets) {
                at++;
                value = number_at(line, &at);
                at = line.find(',', at);
                if (at == std::string::npos)
                    break;
            }
        }
        check(art_alias_num(i) == alias);

        if (i >= 64)
            continue;
        check_name(fid_of(OBJ_TYPE_CRITTER, i, 0, 0), entry, "art\\critters\\" + entry + "aa.frm");
        check_name(fid_of(OBJ_TYPE_CRITTER, i, 1, 3), entry, "art\\critters\\" + entry + "fb.frm");
        // Animation 27 is aliased: the name is the alias critter's, when there is one.
        int fid = fid_of(OBJ_TYPE_CRITTER, i, 27, 0);
        // An alias naming no critter aliases to nothing.
        if (alias < 0 || alias >= count) {
            check(art_get_name(fid) == nullptr && art_alias_fid(fid) == -1);
        } else {
            const std::string& other = entries[static_cast<size_t>(alias)];
            check_name(fid, other, "art\\critters\\" + other + "bh.frm");
            check(art_alias_fid(fid) == fid_of(OBJ_TYPE_CRITTER, static_cast<int>(alias), 27, 0));
        }

        check_name(fid_of(OBJ_TYPE_HEAD, i, 4, 2), entry, "art\\heads\\" + entry + "nf2.frm");
        check_name(fid_of(OBJ_TYPE_HEAD, i, 9, 0), entry, "art\\heads\\" + entry + "gp.frm");
        for (int code = 0; code < 12; code++) {
            long long expected = code == 1 ? fidgets[0] : code == 4 ? fidgets[1] : code == 7 ? fidgets[2] : 0;
            check(art_head_fidgets(fid_of(OBJ_TYPE_HEAD, i, code, 0)) == expected);
        }
    }
    art_exit();
    return 0;
}
