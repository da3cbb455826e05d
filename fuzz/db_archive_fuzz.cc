// Opens arbitrary bytes as an archive. The target reads the directory on its own (the root table of
// directory names, then one table of members per directory: big-endian count, capacity, value size, a
// length-prefixed name and a 16-byte entry per member) and knows which directories must be refused: a
// header that does not fit the file, a wrong entry size, a table cut short, two names equal but for case.
// Otherwise the database must list the same directories and members with the same entries, in name order,
// and each member must read back as the target reads it from the input: a stored one byte for byte, an
// LZSS stream or a member of blocks as its own decoder gives them (zero-padded where the data runs short),
// through whole reads, reads into a buffer, seeks, single bytes, text mode's joined line ends and lines to the
// member's end.
// Members whose data cannot lie in the archive, of an unknown form, or whose names are not allowed must
// not open; names that are not in the directory must not be found; file lists give the matching names.
#include "plib/db/db.h"
#include "plib/db/db_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace drovane;

namespace {

// Members are compared up to this many bytes; a forged length must not make one input run long.
constexpr long READ_LIMIT = 1 << 20;
constexpr int BLOCK = 16384;

[[noreturn]] void fail(const char* what, const std::string& name = "")
{
    std::fprintf(stderr, "db_archive_fuzz: %s %s\n", what, name.c_str());
    std::abort();
}

// Case folds as the C locale does: ASCII letters only.
int fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

int compare_no_case(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        int d = fold(static_cast<unsigned char>(a[i])) - fold(static_cast<unsigned char>(b[i]));
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

struct Member {
    std::string name;
    int32_t flags, offset, length, packed;
};

struct Dir {
    std::string name;
    std::vector<Member> members;
};

struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool word(uint32_t* out)
    {
        if (size - pos < 4)
            return false;
        *out = (uint32_t(data[pos]) << 24) | (uint32_t(data[pos + 1]) << 16) | (uint32_t(data[pos + 2]) << 8) |
            data[pos + 3];
        pos += 4;
        return true;
    }
};

// One table at the cursor: its names and, for member tables, their entries. False when it must be refused.
bool read_table(Cursor& in, bool members, std::vector<std::string>* names, std::vector<Member>* entries)
{
    uint32_t words[4];
    for (uint32_t& w : words) {
        if (!in.word(&w))
            return false;
    }
    int64_t count = static_cast<int32_t>(words[0]);
    int64_t capacity = static_cast<int32_t>(words[1]);
    int64_t value_size = words[2];
    int64_t left = static_cast<int64_t>(in.size - in.pos);
    // Counts and sizes the rest of the file cannot hold are refused before anything is allocated.
    if (count < 0)
        return false;
    if (capacity > 0 && (count * (1 + value_size) > left || capacity > 2 * count + 4096))
        return false;
    if ((members && value_size != 16) || value_size > (1 << 20))
        return false;
    if (capacity <= 0)
        return count == 0;
    if (count > capacity || capacity - count > (1 << 20) || count > left)
        return false;
    for (int64_t i = 0; i < count; i++) {
        if (in.pos >= in.size)
            return false;
        int length = in.data[in.pos++];
        // A name ends early at a line feed (kept) or at the end of the file; it is a C string.
        std::string key;
        int n = 0;
        while (n < length && in.pos < in.size) {
            char c = static_cast<char>(in.data[in.pos++]);
            key.push_back(c);
            n++;
            if (c == '\n')
                break;
        }
        if (n == 0 && length > 0)
            return false;
        key = key.c_str();
        if (in.size - in.pos < static_cast<size_t>(value_size))
            return false;
        if (members) {
            Member m;
            m.name = key;
            uint32_t f[4];
            for (uint32_t& w : f)
                in.word(&w);
            m.flags = static_cast<int32_t>(f[0]);
            m.offset = static_cast<int32_t>(f[1]);
            m.length = static_cast<int32_t>(f[2]);
            m.packed = static_cast<int32_t>(f[3]);
            entries->push_back(m);
        } else {
            names->push_back(key);
            in.pos += static_cast<size_t>(value_size);
        }
    }
    return true;
}

template <typename T, typename Key>
bool sort_without_twins(std::vector<T>& items, Key key)
{
    std::stable_sort(items.begin(), items.end(),
        [&](const T& a, const T& b) { return compare_no_case(key(a), key(b)) < 0; });
    for (size_t i = 1; i < items.size(); i++) {
        if (compare_no_case(key(items[i - 1]), key(items[i])) == 0)
            return false;
    }
    return true;
}

// The directory, sorted by name; false when the archive must be refused.
bool read_directory(const uint8_t* data, size_t size, std::vector<Dir>* dirs)
{
    Cursor in{data, size};
    std::vector<std::string> names;
    if (!read_table(in, false, &names, nullptr))
        return false;
    for (const std::string& name : names) {
        Dir dir{name, {}};
        if (!read_table(in, true, nullptr, &dir.members))
            return false;
        if (!sort_without_twins(dir.members, [](const Member& m) -> const std::string& { return m.name; }))
            return false;
        dirs->push_back(dir);
    }
    return sort_without_twins(*dirs, [](const Dir& d) -> const std::string& { return d.name; });
}

// LZSS as the format defines it: a window of blanks written from 4078 on, flag bits from bit 0 (1 = a
// literal), references of 3 to 18 bytes at an absolute window position.
std::vector<uint8_t> lzss(const uint8_t* data, size_t size, size_t limit)
{
    uint8_t window[4096];
    std::memset(window, ' ', sizeof(window));
    unsigned write = 4078;
    std::vector<uint8_t> out;
    auto put = [&](uint8_t c) {
        out.push_back(c);
        window[write] = c;
        write = (write + 1) % 4096;
    };
    size_t i = 0;
    while (i < size && out.size() < limit) {
        unsigned flags = data[i++];
        for (int bit = 0; bit < 8 && i < size; bit++) {
            if ((flags >> bit) & 1) {
                put(data[i++]);
                continue;
            }
            if (size - i < 2)
                break;
            unsigned position = data[i] | ((data[i + 1] & 0xF0u) << 4);
            unsigned length = (data[i + 1] & 0x0Fu) + 3;
            i += 2;
            for (unsigned k = 0; k < length; k++)
                put(window[(position + k) % 4096]);
        }
    }
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

enum { FORM_NONE, FORM_LZSS, FORM_STORED, FORM_BLOCKS };

int form_of(int32_t flags)
{
    switch (flags) {
    case 0:
    case 0x10:
        return FORM_LZSS;
    case 0x20:
        return FORM_STORED;
    case 0x40:
        return FORM_BLOCKS;
    default:
        return FORM_NONE;
    }
}

// Whether the member's data can lie inside the archive: a stream inside the file and no longer than what
// it can decode to (a group of 17 bytes gives 144 at most), stored bytes inside the file, every block of
// blocks with its 2-byte header inside the file.
bool fits(const Member& m, int64_t size)
{
    if (m.offset < 0 || m.length < 0 || m.offset > size)
        return false;
    switch (form_of(m.flags)) {
    case FORM_LZSS:
        return m.packed >= 0 && m.packed <= size - m.offset &&
            static_cast<int64_t>(m.length) <= static_cast<int64_t>(m.packed) * 9 + 144;
    case FORM_STORED:
        return m.length <= size - m.offset;
    case FORM_BLOCKS:
        return static_cast<int64_t>(m.length) <= (size - m.offset) / 2 * BLOCK;
    default:
        return true;
    }
}

// The member's bytes; *whole is false when a block header lies past the end (the bytes are then those
// of the blocks before it).
std::vector<uint8_t> contents(const uint8_t* data, size_t size, const Member& m, bool* whole)
{
    *whole = true;
    size_t length = static_cast<size_t>(m.length);
    const uint8_t* at = data + m.offset;
    switch (form_of(m.flags)) {
    case FORM_STORED:
        return std::vector<uint8_t>(at, at + length);
    case FORM_LZSS: {
        std::vector<uint8_t> out = lzss(at, static_cast<size_t>(m.packed), length);
        out.resize(length, 0);
        return out;
    }
    default: {
        std::vector<uint8_t> out;
        size_t offset = static_cast<size_t>(m.offset);
        while (out.size() < length) {
            if (offset > size || size - offset < 2) {
                *whole = false;
                break;
            }
            unsigned h = (data[offset] << 8) | data[offset + 1];
            bool stored = (h & 0x8000) != 0;
            size_t bytes = stored ? (h & 0x7FFF) : h;
            size_t room = std::min<size_t>(BLOCK, length - out.size());
            size_t avail = std::min(bytes, size - offset - 2);
            std::vector<uint8_t> block = stored ? std::vector<uint8_t>(data + offset + 2, data + offset + 2 + avail)
                                                : lzss(data + offset + 2, avail, room);
            block.resize(room, 0);
            out.insert(out.end(), block.begin(), block.end());
            offset += 2 + bytes;
        }
        return out;
    }
    }
}

// Text mode's view: a CR before an LF reads as the LF alone.
std::vector<unsigned char> text_of(const std::vector<uint8_t>& bytes)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            i++;
        out.push_back(bytes[i]);
    }
    return out;
}

// The next line of the text from `at` that fgets gives into a buffer of `size`: to an LF or size - 1 bytes.
size_t line_length(const std::vector<unsigned char>& text, size_t at, size_t size)
{
    size_t n = 0;
    while (at + n < text.size() && n < size - 1 && (n == 0 || text[at + n - 1] != '\n'))
        n++;
    return n;
}

// The whole text, to the end of the member: a first short line through fgets, single bytes for a while, then
// long lines through fgets; a CR ending one block of the member and its LF beginning the next read as one LF.
void check_text(const std::string& name, const std::vector<uint8_t>& bytes)
{
    DB_FILE* f = db_fopen(name.c_str(), "rt");
    if (f == nullptr)
        fail("text open refused", name);
    std::vector<unsigned char> text = text_of(bytes);
    char line[64];
    size_t n = line_length(text, 0, sizeof(line));
    char* got = db_fgets(line, sizeof(line), f);
    if ((n == 0) != (got == nullptr) || (n > 0 && (line[n] != '\0' || std::memcmp(line, text.data(), n) != 0)))
        fail("text line", name);
    size_t at = n;
    for (; at < text.size() && at < 4096 + n; at++) {
        if (db_fgetc(f) != text[at])
            fail("text byte", name);
    }
    static char long_line[4096];
    while (at < text.size()) {
        size_t k = line_length(text, at, sizeof(long_line));
        if (db_fgets(long_line, sizeof(long_line), f) == nullptr || long_line[k] != '\0' ||
            std::memcmp(long_line, text.data() + at, k) != 0)
            fail("text long line", name);
        at += k;
    }
    if (db_fgetc(f) != -1)
        fail("text end", name);
    db_fclose(f);
}

void check_binary(const std::string& name, const Member& m, const std::vector<uint8_t>& bytes, bool whole)
{
    DB_FILE* f = db_fopen(name.c_str(), "rb");
    if (f == nullptr)
        fail("open refused", name);
    long length = m.length;
    if (db_filelength(f) != length)
        fail("length", name);
    std::vector<uint8_t> buf(static_cast<size_t>(length) + 1);
    size_t got = db_fread(buf.data(), 1, static_cast<size_t>(length), f);
    if (got != bytes.size() || !std::equal(bytes.begin(), bytes.end(), buf.begin()))
        fail("contents", name);
    if (db_ftell(f) != static_cast<long>(got))
        fail("position after read", name);
    if (whole) {
        if (db_fgetc(f) != -1 || db_feof(f) != 1)
            fail("end", name);
        if (db_fseek(f, length + 1, SEEK_SET) == 0 || db_fseek(f, -1, SEEK_SET) == 0)
            fail("seek outside", name);
        if (length > 0) {
            long mid = length / 2;
            if (db_fseek(f, mid, SEEK_SET) != 0 || db_fgetc(f) != bytes[static_cast<size_t>(mid)] ||
                db_ftell(f) != mid + 1)
                fail("seek to middle", name);
            // A member's unget steps back over the byte read.
            db_ungetc('x', f);
            if (db_fgetc(f) != bytes[static_cast<size_t>(mid)])
                fail("unget", name);
            if (db_fseek(f, -1, SEEK_END) != 0 || db_fgetc(f) != bytes.back() || db_fgetc(f) != -1)
                fail("seek from end", name);
            if (db_fseek(f, -length, SEEK_CUR) != 0 || db_ftell(f) != 0 || db_fgetc(f) != bytes[0])
                fail("seek back", name);
            long tail = std::min<long>(length - mid, 300);
            if (db_fseek(f, mid, SEEK_SET) != 0 ||
                db_fread(buf.data(), 1, static_cast<size_t>(tail), f) != static_cast<size_t>(tail) ||
                !std::equal(buf.begin(), buf.begin() + tail, bytes.begin() + mid))
                fail("read after seek", name);
            db_rewind(f);
            if (db_fgetc(f) != bytes[0])
                fail("rewind", name);
        }
    }
    db_fclose(f);

    std::vector<uint8_t> whole_buf(static_cast<size_t>(length) + 1, 0xA5);
    int read = db_read_to_buf(name.c_str(), whole_buf.data(), static_cast<size_t>(length));
    if ((read == 0) != whole || (whole && !std::equal(bytes.begin(), bytes.end(), whole_buf.begin())))
        fail("whole read", name);
    if (length > 0 && db_read_to_buf(name.c_str(), whole_buf.data(), static_cast<size_t>(length - 1)) != -1)
        fail("read into a short buffer", name);
    std::vector<unsigned char> vec;
    if (db_read_file(name.c_str(), &vec) != whole || (whole && !std::equal(bytes.begin(), bytes.end(), vec.begin())))
        fail("read file", name);
}

void check_refused(const std::string& name)
{
    dir_entry_s entry {};
    if (db_dir_entry(name.c_str(), &entry) != -1)
        fail("name found", name);
    DB_FILE* f = db_fopen(name.c_str(), "rb");
    if (f != nullptr)
        fail("name opened", name);
    unsigned char byte;
    if (db_read_to_buf(name.c_str(), &byte, 1) != -1)
        fail("name read", name);
}

void check_member(const uint8_t* data, size_t size, const std::string& name, const Member& m)
{
    dir_entry_s entry {};
    if (db_dir_entry(name.c_str(), &entry) != 0)
        fail("member not found", name);
    int32_t flags = m.flags == 0 ? 0x18 : (m.flags | 0x08);
    if (entry.flags != flags || entry.offset != m.offset || entry.length != m.length ||
        entry.packed_length != m.packed)
        fail("entry", name);
    if (form_of(m.flags) == FORM_NONE || !fits(m, static_cast<int64_t>(size))) {
        DB_FILE* f = db_fopen(name.c_str(), "rb");
        if (f != nullptr)
            fail("unreadable member opened", name);
        unsigned char byte;
        if (db_read_to_buf(name.c_str(), &byte, 1) != -1)
            fail("unreadable member read", name);
        return;
    }
    if (m.length > READ_LIMIT) {
        DB_FILE* f = db_fopen(name.c_str(), "rb");
        if (f == nullptr || db_filelength(f) != m.length)
            fail("long member", name);
        db_fclose(f);
        return;
    }
    bool whole;
    std::vector<uint8_t> bytes = contents(data, size, m, &whole);
    check_binary(name, m, bytes, whole);
    if (whole)
        check_text(name, bytes);
}

// Opens and reads a member whose look-up the target does not predict.
void exercise(const std::string& name)
{
    dir_entry_s entry {};
    db_dir_entry(name.c_str(), &entry);
    if (DB_FILE* f = db_fopen(name.c_str(), "rt")) {
        char line[64];
        db_fgets(line, sizeof(line), f);
        db_fclose(f);
    }
}

// Whether the name may be used at all: not absolute, no ".." part, short enough with the archive's prefix.
bool allowed(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.size() + 2 >= DB_MAX_PATH)
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); i++) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (name.compare(start, i - start, "..") == 0 && i - start == 2)
                return false;
            start = i + 1;
        }
    }
    return true;
}

void check_list(const std::string& pattern, const Dir& dir)
{
    std::vector<std::string> want;
    for (const Member& m : dir.members) {
        if (m.name.size() > 4 && m.name.size() <= 12 && m.name.compare(m.name.size() - 3, 3, "DAT") == 0)
            want.push_back(m.name);
    }
    char** list = nullptr;
    int count = db_get_file_list(pattern.c_str(), &list, nullptr, 0);
    if (count != static_cast<int>(want.size()))
        fail("file list count", pattern);
    for (int i = 0; i < count; i++) {
        if (want[static_cast<size_t>(i)] != list[i])
            fail("file list name", pattern);
    }
    db_free_file_list(&list, nullptr);
}

void check_database(DB_DATABASE* db, const std::vector<Dir>& dirs)
{
    if (db->root.count != static_cast<int>(dirs.size()))
        fail("directory count");
    for (size_t d = 0; d < dirs.size(); d++) {
        const Dir& dir = dirs[d];
        const assoc_array& table = db->entries[d];
        if (dir.name != db->root.entries[d].key || table.count != static_cast<int>(dir.members.size()))
            fail("directory", dir.name);
        for (size_t i = 0; i < dir.members.size(); i++) {
            const Member& m = dir.members[i];
            const auto* e = static_cast<const dir_entry_s*>(table.entries[i].value);
            if (m.name != table.entries[i].key || e == nullptr || e->flags != m.flags || e->offset != m.offset ||
                e->length != m.length || e->packed_length != m.packed)
                fail("listed member", m.name);
        }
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

    std::vector<Dir> dirs;
    bool valid = read_directory(data, size, &dirs);
    DB_DATABASE* db = db_init(path.c_str(), nullptr, nullptr, 1);
    if ((db != DB_INVALID) != valid)
        fail(valid ? "archive refused" : "damaged archive opened");
    if (db != DB_INVALID) {
        check_database(db, dirs);
        int checked = 0;
        for (size_t d = 0; d < dirs.size() && checked < 64; d++) {
            const std::string& dir = dirs[d].name;
            // Names under the first directory are looked up bare; the others by "DIR\NAME". A name the
            // look-up would read otherwise (a leading dot, the host form, a backslash in a member's
            // name) is only exercised.
            bool plain_dir = d == 0 || (!dir.empty() && dir[0] != '.');
            for (const Member& m : dirs[d].members) {
                if (checked++ >= 64)
                    break;
                std::string name = d == 0 ? m.name : dir + "\\" + m.name;
                bool plain = plain_dir && !m.name.empty() && m.name[0] != '.' &&
                    m.name.find('\\') == std::string::npos;
                if (name[0] == '@') {
                    exercise(name);
                } else if (!allowed(name)) {
                    check_refused(name);
                } else if (plain) {
                    check_member(data, size, name, m);
                    std::string absent = m.name + "~";
                    bool present = std::any_of(dirs[d].members.begin(), dirs[d].members.end(),
                        [&](const Member& o) { return compare_no_case(o.name, absent) == 0; });
                    if (!present && allowed(name + "~"))
                        check_refused(name + "~");
                } else {
                    exercise(name);
                }
            }
        }
        if (!dirs.empty())
            check_list("*.DAT", dirs[0]);
        for (size_t d = 1; d < dirs.size(); d++) {
            const std::string& dir = dirs[d].name;
            if (!dir.empty() && dir[0] != '.' && dir[0] != '@' && allowed(dir + "\\*.DAT")) {
                check_list(dir + "\\*.DAT", dirs[d]);
                break;
            }
        }
        db_exit();
    }
    unlink(path.c_str());
    return 0;
}
