// Database file streams: host files and archive members (stored, one LZSS stream, or blocks)
// read through one stream interface, with the read-progress callback.
#include "compat.h"
#include "plib/db/db.h"
#include "plib/db/db_internal.h"
#include "plib/db/db_lzss.h"
#include "plib/vxw/dxinput.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace drovane {

namespace {

db_read_callback read_callback;
unsigned int read_threshold = 16384;
unsigned int read_count;

bool is_host(const DB_FILE* stream)
{
    return (stream->flags & DB_FLAG_HOST) != 0;
}

uint32_t form(const DB_FILE* stream)
{
    return stream->flags & (DB_FLAG_LZSS | DB_FLAG_STORED | DB_FLAG_BLOCKS);
}

bool is_text(const DB_FILE* stream)
{
    return (stream->flags & DB_FLAG_TEXT) != 0;
}

FILE* archive(const DB_FILE* stream)
{
    return stream->database->stream;
}

unsigned char* block_end(const DB_FILE* stream)
{
    return stream->buffer + DB_BLOCK_SIZE;
}

void count_byte()
{
    if (read_callback == nullptr)
        return;
    read_count++;
    if (read_count >= read_threshold) {
        read_callback();
        read_count = 0;
    }
}

// Reads `total` bytes through `read` in pieces that end at the progress points. `read` returns
// the bytes it delivered; a short piece ends the whole read. Returns the bytes delivered.
template <typename Read>
size_t read_in_pieces(size_t total, Read read)
{
    size_t done = 0;
    if (read_callback != nullptr) {
        size_t step = read_count < read_threshold ? read_threshold - read_count : read_threshold;
        while (total - done >= step) {
            size_t got = read(done, step);
            done += got;
            if (got < step) {
                read_count += static_cast<unsigned int>(got);
                return done;
            }
            read_count = 0;
            read_callback();
            step = read_threshold;
        }
    }
    size_t got = total - done > 0 ? read(done, total - done) : 0;
    done += got;
    if (read_callback != nullptr)
        read_count += static_cast<unsigned int>(got);
    return done;
}

// Reads up to n bytes at a file offset, going on after interruptions and short reads; the count read.
size_t read_at(int fd, unsigned char* out, size_t n, off_t offset)
{
    size_t done = 0;
    while (done < n) {
        ssize_t got = pread(fd, out + done, n - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

DB_FILE* add_fp_rec(DB_DATABASE* db, uint32_t flags)
{
    for (DB_FILE& rec : db->files) {
        if (!rec.in_use) {
            memset(&rec, 0, sizeof(rec));
            rec.database = db;
            rec.flags = flags;
            rec.in_use = 1;
            db->files_open++;
            return &rec;
        }
    }
    return nullptr;
}

// Reads a block header at `offset`; gives the bytes of block data that follow it and whether
// they are stored, or -1 when the header is missing.
int read_block_header(FILE* stream, long offset, bool* stored)
{
    unsigned char header[2];
    if (fseek(stream, offset, SEEK_SET) != 0 || fread(header, 1, 2, stream) != 2)
        return -1;
    unsigned int h = (static_cast<unsigned int>(header[0]) << 8) | header[1];
    *stored = (h & 0x8000) != 0;
    return static_cast<int>(*stored ? h & 0x7FFF : h);
}

// Loads the block whose header lies at `offset` into the buffer. A block that decodes to less
// than it should is padded with zeros, so that positions stay where the seek arithmetic puts
// them; more than a block's worth is dropped. Gives the offset of the next header, or -1.
long load_block(DB_FILE* stream, long offset, int expected)
{
    FILE* file = archive(stream);
    bool stored = false;
    int size = read_block_header(file, offset, &stored);
    if (size < 0)
        return -1;
    size_t produced;
    if (stored) {
        size_t want = static_cast<size_t>(size) < DB_BLOCK_SIZE ? static_cast<size_t>(size) : DB_BLOCK_SIZE;
        produced = fread(stream->buffer, 1, want, file);
    } else {
        produced = static_cast<size_t>(
            lzss_decode_to_buf(file, stream->buffer, static_cast<unsigned int>(size), DB_BLOCK_SIZE));
    }
    if (produced < static_cast<size_t>(expected))
        memset(stream->buffer + produced, 0, static_cast<size_t>(expected) - produced);
    return offset + 2 + size;
}

int expected_block_bytes(const DB_FILE* stream, int64_t block_start)
{
    int64_t left = stream->length - block_start;
    return left < DB_BLOCK_SIZE ? static_cast<int>(left) : DB_BLOCK_SIZE;
}

// Loads the next block when the buffer is used up. 0 when a block is ready.
int db_preload_buffer(DB_FILE* stream)
{
    if (stream->cursor != block_end(stream))
        return 0;
    if (stream->remaining <= 0)
        return -1;
    int64_t position = stream->length - stream->remaining;
    long next = load_block(stream, stream->current_offset, expected_block_bytes(stream, position));
    if (next < 0 || next > INT32_MAX)
        return -1;
    stream->current_offset = static_cast<int32_t>(next);
    stream->cursor = stream->buffer;
    return 0;
}

// Walks `count` block headers on from `offset`; gives the offset reached or -1.
long skip_blocks(FILE* file, long offset, int64_t count)
{
    for (int64_t i = 0; i < count; i++) {
        bool stored;
        int size = read_block_header(file, offset, &stored);
        if (size < 0)
            return -1;
        offset += 2 + size;
    }
    return offset;
}

int seek_blocks(DB_FILE* stream, int32_t target)
{
    if (target == 0) {
        // The start needs no block yet: the next read loads block 0.
        stream->cursor = block_end(stream);
        stream->current_offset = stream->start_offset;
        stream->remaining = stream->length;
        return 0;
    }
    int64_t position = stream->length - stream->remaining;
    int64_t delta = static_cast<int64_t>(target) - position;
    int64_t in_buffer = (stream->cursor - stream->buffer) + delta;
    bool loaded = stream->cursor != block_end(stream) || position > 0;
    if (loaded && in_buffer >= 0 && in_buffer <= DB_BLOCK_SIZE) {
        stream->cursor += delta;
        stream->remaining = stream->length - target;
        return 0;
    }
    // Seeking to the end of a member that fills its last block exactly stays in that block.
    int64_t block = target / DB_BLOCK_SIZE;
    bool at_end_of_block = target > 0 && target == stream->length && target % DB_BLOCK_SIZE == 0;
    if (at_end_of_block)
        block--;
    // The index of the block whose header current_offset names.
    int64_t next_index = stream->cursor == block_end(stream)
        ? position / DB_BLOCK_SIZE
        : (position - (stream->cursor - stream->buffer)) / DB_BLOCK_SIZE + 1;
    FILE* file = archive(stream);
    long offset = block >= next_index ? skip_blocks(file, stream->current_offset, block - next_index)
                                      : skip_blocks(file, stream->start_offset, block);
    if (offset < 0)
        return -1;
    long next = load_block(stream, offset, expected_block_bytes(stream, block * DB_BLOCK_SIZE));
    if (next < 0 || next > INT32_MAX) {
        // The buffer may hold part of another block now: mark it used up at a known point.
        stream->cursor = block_end(stream);
        stream->current_offset = stream->start_offset;
        stream->remaining = stream->length;
        return -1;
    }
    stream->current_offset = static_cast<int32_t>(next);
    stream->cursor = at_end_of_block ? block_end(stream) : stream->buffer + target % DB_BLOCK_SIZE;
    stream->remaining = stream->length - target;
    return 0;
}

// Bytes of a stored member read ahead at once: text files are read a character at a time, and a seek and
// a read of the archive for each character cost a system call or two apiece.
constexpr int32_t DB_STORED_AHEAD = 4096;

// The stored member's byte at current_offset, from the read-ahead (refilled from there when it does not
// hold it); -1 when the archive gives none.
int stored_byte(DB_FILE* stream)
{
    int32_t at = stream->current_offset;
    if (stream->buffer == nullptr || at < stream->ahead_offset || at - stream->ahead_offset >= stream->ahead_length) {
        if (stream->buffer == nullptr) {
            stream->buffer = static_cast<unsigned char*>(db_malloc(DB_STORED_AHEAD));
            if (stream->buffer == nullptr)
                return -1;
        }
        size_t want = static_cast<size_t>(stream->remaining < DB_STORED_AHEAD ? stream->remaining : DB_STORED_AHEAD);
        stream->ahead_offset = at;
        stream->ahead_length = static_cast<int32_t>(read_at(fileno(archive(stream)), stream->buffer, want, at));
        if (stream->ahead_length <= 0)
            return -1;
    }
    return stream->buffer[at - stream->ahead_offset];
}

// How many of the member's next bytes, at most `limit`, lie in memory already (the read-ahead, the unpacked
// member or the current block); buffered_bytes gives where they start.
size_t buffered_run(const DB_FILE* stream, size_t limit)
{
    if (is_host(stream) || stream->remaining <= 0 || stream->buffer == nullptr)
        return 0;
    size_t held = 0;
    switch (form(stream)) {
    case DB_FLAG_STORED: {
        int32_t at = stream->current_offset;
        if (at >= stream->ahead_offset && at - stream->ahead_offset < stream->ahead_length)
            held = static_cast<size_t>(stream->ahead_length - (at - stream->ahead_offset));
        break;
    }
    case DB_FLAG_LZSS:
        held = static_cast<size_t>(stream->remaining);
        break;
    case DB_FLAG_BLOCKS:
        held = static_cast<size_t>(block_end(stream) - stream->cursor);
        break;
    default:
        break;
    }
    return std::min({ held, static_cast<size_t>(stream->remaining), limit });
}

const unsigned char* buffered_bytes(const DB_FILE* stream)
{
    return form(stream) == DB_FLAG_STORED ? stream->buffer + (stream->current_offset - stream->ahead_offset)
                                          : stream->cursor;
}

void consume_buffered(DB_FILE* stream, size_t n)
{
    if (form(stream) == DB_FLAG_STORED)
        stream->current_offset += static_cast<int32_t>(n);
    else
        stream->cursor += n;
    stream->remaining -= static_cast<int32_t>(n);
}

int member_getc(DB_FILE* stream)
{
    if (stream->remaining <= 0)
        return -1;
    switch (form(stream)) {
    case DB_FLAG_STORED: {
        int c = stored_byte(stream);
        if (c < 0)
            return -1;
        stream->current_offset++;
        stream->remaining--;
        if (c == '\r' && is_text(stream) && stream->remaining > 0 && stored_byte(stream) == '\n') {
            stream->current_offset++;
            stream->remaining--;
            c = '\n';
        }
        return c;
    }
    case DB_FLAG_LZSS: {
        int c = *stream->cursor++;
        stream->remaining--;
        if (c == '\r' && is_text(stream) && stream->remaining > 0 && *stream->cursor == '\n') {
            stream->cursor++;
            stream->remaining--;
            c = '\n';
        }
        return c;
    }
    case DB_FLAG_BLOCKS: {
        if (db_preload_buffer(stream) != 0)
            return -1;
        int c = *stream->cursor++;
        stream->remaining--;
        // A CR ending a block is joined with an LF that begins the next one.
        if (c == '\r' && is_text(stream) && stream->remaining > 0 && db_preload_buffer(stream) == 0 &&
            *stream->cursor == '\n') {
            stream->cursor++;
            stream->remaining--;
            c = '\n';
        }
        return c;
    }
    default:
        return -1;
    }
}

} // namespace

void db_close_files(DB_DATABASE* db)
{
    for (DB_FILE& rec : db->files) {
        if (rec.in_use)
            db_fclose(&rec);
    }
}

constexpr size_t DB_HOST_READ_BUFFER = 64 * 1024;

// The last file a read asked for, and how many reads have asked, for naming what a failed step was reading.
static char last_read_name[DB_MAX_PATH];
static unsigned last_read_serial = 0;

static void note_read(const char* name)
{
    if (name == nullptr)
        return;
    snprintf(last_read_name, sizeof(last_read_name), "%s", name);
    last_read_serial++;
}

const char* db_last_read_name(unsigned* serial)
{
    if (serial != nullptr)
        *serial = last_read_serial;
    return last_read_name;
}

DB_FILE* db_fopen(const char* name, const char* mode)
{
    // A load opens file after file without showing a frame: the platform takes in what the player gives
    // meanwhile, so a press keeps about the time it came.
    dxinput_take_in();
    if (mode != nullptr && mode[0] != '\0' && strpbrk(mode, "wa+") == nullptr)
        note_read(name);
    DB_DATABASE* db = db_current();
    if (db == DB_INVALID || name == nullptr || mode == nullptr || mode[0] == '\0' || db->files_open >= DB_MAX_OPEN_FILES)
        return nullptr;
    bool binary = false;
    int access = 0;
    for (const char* m = mode; *m != '\0'; m++) {
        switch (*m) {
        case 'b':
            binary = true;
            break;
        case 'r':
            access = 1;
            break;
        case 'w':
        case 'a':
        case '+':
            access = 2;
            break;
        default:
            break;
        }
    }
    if (access == 0)
        return nullptr;
    uint32_t mode_bit = binary ? DB_FLAG_BINARY : DB_FLAG_TEXT;

    DbName n;
    if (!db_make_name(db, name, &n))
        return nullptr;

    // The host wants its mode letter first; modes such as "br" are put in that order.
    const char* host_mode = mode;
    if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') {
        if (access == 1)
            host_mode = "rb";
        else if (strchr(mode, 'w') != nullptr)
            host_mode = "w+b";
        else if (strchr(mode, 'a') != nullptr)
            host_mode = "a+b";
        else
            host_mode = "r+b";
    }

    if (access == 2) {
        if (db->patches_path == nullptr || !n.has_host_path)
            return nullptr;
        db_add_hash_entry_to_database(db, n.host_path, '/');
        // Always resolved, so that a write replaces the file that reads would find.
        FILE* host = compat_fopen(n.host_path, host_mode);
        if (host == nullptr)
            return nullptr;
        DB_FILE* stream = add_fp_rec(db, DB_FLAG_HOST | mode_bit);
        stream->host = host;
        return stream;
    }

    if (FILE* host = db_open_patch_file(db, n, host_mode)) {
        DB_FILE* stream = add_fp_rec(db, DB_FLAG_HOST | mode_bit);
        stream->host = host;
        // A wider buffer than the C library's page: a frame file is read in hundreds of small pieces,
        // each page of them a system call.
        auto* buffer = static_cast<unsigned char*>(db_malloc(DB_HOST_READ_BUFFER));
        if (buffer != nullptr && setvbuf(host, reinterpret_cast<char*>(buffer), _IOFBF, DB_HOST_READ_BUFFER) == 0)
            stream->buffer = buffer;
        else
            db_free(buffer);
        return stream;
    }

    dir_entry_s entry;
    if (!n.has_key || db_find_dir_entry(db, n.key, &entry) != 0 || !db_entry_is_sane(db, &entry))
        return nullptr;
    if (fseek(db->stream, entry.offset, SEEK_SET) != 0)
        return nullptr;

    uint32_t flags = DB_FLAG_MEMBER | mode_bit;
    unsigned char* buffer = nullptr;
    unsigned char* cursor = nullptr;
    switch (entry.flags) {
    case 0:
    case DB_FLAG_LZSS: {
        size_t size = static_cast<size_t>(entry.length);
        buffer = static_cast<unsigned char*>(db_malloc(size > 0 ? size : 1));
        if (buffer == nullptr)
            return nullptr;
        size_t produced = static_cast<size_t>(
            lzss_decode_to_buf(db->stream, buffer, static_cast<unsigned int>(entry.packed_length), size));
        // A stream that ends early leaves zeros rather than stale memory behind it.
        if (produced < size)
            memset(buffer + produced, 0, size - produced);
        cursor = buffer;
        flags |= DB_FLAG_LZSS;
        break;
    }
    case DB_FLAG_STORED:
        flags |= DB_FLAG_STORED;
        break;
    case DB_FLAG_BLOCKS:
        buffer = static_cast<unsigned char*>(db_malloc(DB_BLOCK_SIZE));
        if (buffer == nullptr)
            return nullptr;
        cursor = buffer + DB_BLOCK_SIZE;
        flags |= DB_FLAG_BLOCKS;
        break;
    default:
        return nullptr;
    }
    DB_FILE* stream = add_fp_rec(db, flags);
    stream->length = entry.length;
    stream->remaining = entry.length;
    stream->start_offset = entry.offset;
    stream->current_offset = entry.offset;
    stream->buffer = buffer;
    stream->cursor = cursor;
    return stream;
}

DB_FILE* db_fopen_save(const char* name, const char* mode)
{
    DB_DATABASE* db = db_current();
    if (db == DB_INVALID || name == nullptr || mode == nullptr || db->files_open >= DB_MAX_OPEN_FILES
        || db->patches_path == nullptr)
        return nullptr;
    bool text;
    if (strcmp(mode, "wb") == 0)
        text = false;
    else if (strcmp(mode, "wt") == 0 || strcmp(mode, "w") == 0)
        text = true;
    else
        return nullptr;
    DbName n;
    if (!db_make_name(db, name, &n) || !n.has_host_path)
        return nullptr;
    auto* save = static_cast<DbSaveFile*>(db_malloc(sizeof(DbSaveFile)));
    if (save == nullptr)
        return nullptr;
    if (!db_save_begin(save, n.host_path, text)) {
        db_free(save);
        return nullptr;
    }
    DB_FILE* stream = add_fp_rec(db, DB_FLAG_HOST | (text ? DB_FLAG_TEXT : DB_FLAG_BINARY));
    stream->host = save->stream;
    stream->save = save;
    return stream;
}

int db_fcommit(DB_FILE* stream)
{
    if (stream == nullptr || !stream->in_use)
        return -1;
    if (stream->save == nullptr) {
        db_fclose(stream);
        return -1;
    }
    bool ok = db_save_commit(stream->save);
    db_free(stream->save);
    stream->save = nullptr;
    stream->host = nullptr;
    db_fclose(stream);
    return ok ? 0 : -1;
}

int db_fclose(DB_FILE* stream)
{
    if (stream == nullptr || !stream->in_use)
        return -1;
    db_save_discard(stream);
    if (is_host(stream) && stream->host != nullptr)
        fclose(stream->host);
    db_free(stream->buffer);
    stream->database->files_open--;
    memset(stream, 0, sizeof(*stream));
    return 0;
}

size_t db_fread(void* ptr, size_t size, size_t count, DB_FILE* stream)
{
    if (stream == nullptr || size == 0)
        return 0;
    if (is_host(stream)) {
        if (read_callback == nullptr)
            return fread(ptr, size, count, stream->host);
        if (ptr == nullptr || count > SIZE_MAX / size)
            return 0;
        unsigned char* out = static_cast<unsigned char*>(ptr);
        size_t got = read_in_pieces(size * count,
            [&](size_t at, size_t n) { return fread(out + at, 1, n, stream->host); });
        return got / size;
    }
    if (ptr == nullptr || stream->remaining <= 0)
        return 0;
    size_t items = static_cast<size_t>(stream->remaining) / size;
    if (items > count)
        items = count;
    if (items == 0)
        return 0;
    size_t bytes = items * size;
    unsigned char* out = static_cast<unsigned char*>(ptr);

    switch (form(stream)) {
    case DB_FLAG_LZSS:
        read_in_pieces(bytes, [&](size_t at, size_t n) {
            memcpy(out + at, stream->cursor, n);
            stream->cursor += n;
            return n;
        });
        stream->remaining -= static_cast<int32_t>(bytes);
        return items;
    case DB_FLAG_STORED: {
        // Straight from the descriptor at the member's offset: one call, no seek, no pass through the
        // stream's buffer. Every other stored-member path seeks the stream before it reads.
        const int fd = fileno(archive(stream));
        const off_t from = stream->current_offset;
        size_t got = read_in_pieces(bytes, [&](size_t at, size_t n) { return read_at(fd, out + at, n, from + at); });
        size_t whole = got / size;
        stream->remaining -= static_cast<int32_t>(whole * size);
        stream->current_offset += static_cast<int32_t>(whole * size);
        return whole;
    }
    case DB_FLAG_BLOCKS: {
        size_t done = 0;
        while (done < bytes) {
            if (db_preload_buffer(stream) != 0)
                break;
            size_t n = static_cast<size_t>(block_end(stream) - stream->cursor);
            if (n > bytes - done)
                n = bytes - done;
            bool call = false;
            if (read_callback != nullptr) {
                size_t to_point = read_count < read_threshold ? read_threshold - read_count : 0;
                if (n > to_point) {
                    n = to_point;
                    call = true;
                }
            }
            memcpy(out + done, stream->cursor, n);
            stream->cursor += n;
            stream->remaining -= static_cast<int32_t>(n);
            done += n;
            if (read_callback != nullptr) {
                read_count += static_cast<unsigned int>(n);
                if (call) {
                    read_callback();
                    read_count = 0;
                }
            }
        }
        // Bytes of an unfinished item stay consumed, as with a short host read.
        return done / size;
    }
    default:
        return 0;
    }
}

int db_fgetc(DB_FILE* stream)
{
    count_byte();
    if (stream == nullptr)
        return -1;
    if (is_host(stream))
        return fgetc(stream->host);
    return member_getc(stream);
}

int db_ungetc(int ch, DB_FILE* stream)
{
    if (stream == nullptr)
        return -1;
    if (is_host(stream))
        return ungetc(ch, stream->host);
    if (stream->remaining >= stream->length)
        return ch;
    switch (form(stream)) {
    case DB_FLAG_STORED:
        if (stream->current_offset > stream->start_offset) {
            stream->current_offset--;
            stream->remaining++;
        }
        break;
    case DB_FLAG_LZSS:
    case DB_FLAG_BLOCKS:
        if (stream->cursor > stream->buffer) {
            stream->cursor--;
            stream->remaining++;
        }
        break;
    default:
        break;
    }
    return ch;
}

char* db_fgets(char* string, int size, DB_FILE* stream)
{
    if (stream == nullptr || string == nullptr)
        return nullptr;
    if (is_host(stream))
        return fgets(string, size, stream->host);
    if (size <= 0)
        return nullptr;
    if (size == 1) {
        string[0] = '\0';
        return nullptr;
    }
    int stored = 0;
    while (stored < size - 1) {
        // Bytes already in memory go across in runs up to a line end or the next progress point; the byte
        // that ends a run takes the single-byte path with its line-end joining, refill and progress call.
        size_t room = static_cast<size_t>(size - 1 - stored);
        if (read_callback != nullptr)
            room = std::min<size_t>(room, read_count + 1 < read_threshold ? read_threshold - read_count - 1 : 0);
        size_t run = buffered_run(stream, room);
        if (run > 0) {
            const unsigned char* from = buffered_bytes(stream);
            // Through the C library's scans: a loop of our own costs a coverage check a byte in fuzz builds.
            const void* lf = memchr(from, '\n', run);
            size_t plain = lf != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - from) : run;
            const void* cr = memchr(from, '\r', plain);
            if (cr != nullptr)
                plain = static_cast<size_t>(static_cast<const unsigned char*>(cr) - from);
            if (plain > 0) {
                memcpy(string + stored, from, plain);
                consume_buffered(stream, plain);
                if (read_callback != nullptr)
                    read_count += static_cast<unsigned int>(plain);
                stored += static_cast<int>(plain);
                continue;
            }
        }
        int c = db_fgetc(stream);
        if (c == -1)
            break;
        string[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    string[stored] = '\0';
    return stored > 0 ? string : nullptr;
}

long db_ftell(DB_FILE* stream)
{
    if (stream == nullptr)
        return -1;
    if (is_host(stream))
        return ftell(stream->host);
    return stream->length - stream->remaining;
}

int db_fseek(DB_FILE* stream, long offset, int origin)
{
    if (stream == nullptr)
        return -1;
    if (is_host(stream))
        return fseek(stream->host, offset, origin);
    int64_t base;
    switch (origin) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = stream->length - stream->remaining;
        break;
    case SEEK_END:
        base = stream->length;
        break;
    default:
        return -1;
    }
    if (offset > INT32_MAX || offset < -static_cast<long>(INT32_MAX))
        return -1;
    int64_t target = base + offset;
    if (target < 0 || target > stream->length)
        return -1;
    switch (form(stream)) {
    case DB_FLAG_STORED:
        if (fseek(archive(stream), stream->start_offset + static_cast<long>(target), SEEK_SET) != 0)
            return -1;
        stream->current_offset = static_cast<int32_t>(stream->start_offset + target);
        stream->remaining = static_cast<int32_t>(stream->length - target);
        return 0;
    case DB_FLAG_LZSS:
        stream->cursor = stream->buffer + target;
        stream->remaining = static_cast<int32_t>(stream->length - target);
        return 0;
    case DB_FLAG_BLOCKS:
        return seek_blocks(stream, static_cast<int32_t>(target));
    default:
        return -1;
    }
}

void db_rewind(DB_FILE* stream)
{
    if (stream == nullptr)
        return;
    if (is_host(stream)) {
        rewind(stream->host);
        return;
    }
    stream->remaining = stream->length;
    switch (form(stream)) {
    case DB_FLAG_STORED:
        stream->current_offset = stream->start_offset;
        break;
    case DB_FLAG_LZSS:
        stream->cursor = stream->buffer;
        break;
    case DB_FLAG_BLOCKS:
        stream->cursor = block_end(stream);
        stream->current_offset = stream->start_offset;
        if (stream->length != 0)
            db_preload_buffer(stream);
        break;
    default:
        break;
    }
}

int db_feof(DB_FILE* stream)
{
    if (stream == nullptr)
        return -1;
    if (is_host(stream))
        return feof(stream->host);
    return stream->remaining <= 0 ? 1 : 0;
}

long db_filelength(DB_FILE* stream)
{
    if (stream == nullptr)
        return -1;
    if (is_host(stream))
        return getFileSize(stream->host);
    return stream->length;
}

bool db_read_file(const char* name, std::vector<unsigned char>* bytes)
{
    bytes->clear();
    DB_FILE* stream = db_fopen(name, "rb");
    if (stream == nullptr)
        return false;
    long length = db_filelength(stream);
    bool ok = length >= 0;
    if (ok && length > 0) {
        bytes->resize(static_cast<size_t>(length));
        ok = db_fread(bytes->data(), 1, bytes->size(), stream) == bytes->size();
    }
    db_fclose(stream);
    if (!ok)
        bytes->clear();
    return ok;
}

size_t db_fwrite(const void* buf, size_t size, size_t count, DB_FILE* stream)
{
    if (stream == nullptr || !is_host(stream) || !db_write_allowed(stream))
        return count - 1;
    size_t written = fwrite(buf, size, count, stream->host);
    db_write_done(stream, written == count);
    return written;
}

int db_fputc(int ch, DB_FILE* stream)
{
    if (stream == nullptr || !is_host(stream) || !db_write_allowed(stream))
        return -1;
    int result = fputc(ch, stream->host);
    db_write_done(stream, result != EOF);
    return result;
}

int db_fputs(const char* string, DB_FILE* stream)
{
    if (stream == nullptr || !is_host(stream) || !db_write_allowed(stream))
        return -1;
    int result = fputs(string, stream->host);
    db_write_done(stream, result != EOF);
    return result;
}

int db_fprintf(DB_FILE* stream, const char* format, ...)
{
    if (stream == nullptr || !is_host(stream) || !db_write_allowed(stream))
        return -1;
    va_list args;
    va_start(args, format);
    int result = vfprintf(stream->host, format, args);
    va_end(args);
    db_write_done(stream, result >= 0);
    return result;
}

void db_register_callback(db_read_callback callback, unsigned int threshold)
{
    if (callback != nullptr && threshold != 0) {
        read_callback = callback;
        read_threshold = threshold;
    } else {
        read_callback = nullptr;
        read_threshold = 0;
    }
}

unsigned int db_read_count()
{
    return read_count;
}

int db_read_to_buf(const char* name, unsigned char* buf, size_t size)
{
    note_read(name);
    DB_DATABASE* db = db_current();
    if (db == DB_INVALID || name == nullptr || buf == nullptr)
        return -1;
    DbName n;
    if (!db_make_name(db, name, &n))
        return -1;
    if (FILE* host = db_open_patch_file(db, n, "rb")) {
        long length = getFileSize(host);
        bool ok = length >= 0 && static_cast<unsigned long>(length) <= size;
        if (ok) {
            size_t got = read_in_pieces(static_cast<size_t>(length),
                [&](size_t at, size_t want) { return fread(buf + at, 1, want, host); });
            ok = got == static_cast<size_t>(length);
        }
        fclose(host);
        return ok ? 0 : -1;
    }
    dir_entry_s entry;
    if (!n.has_key || db_find_dir_entry(db, n.key, &entry) != 0 || !db_entry_is_sane(db, &entry))
        return -1;
    size_t length = static_cast<size_t>(entry.length);
    if (length > size)
        return -1;
    FILE* file = db->stream;
    if (fseek(file, entry.offset, SEEK_SET) != 0)
        return -1;
    switch (entry.flags) {
    case 0:
    case DB_FLAG_LZSS: {
        size_t produced = static_cast<size_t>(
            lzss_decode_to_buf(file, buf, static_cast<unsigned int>(entry.packed_length), length));
        // As the stream reads it: a short stream leaves zeros behind it.
        if (produced < length)
            memset(buf + produced, 0, length - produced);
        return 0;
    }
    case DB_FLAG_STORED: {
        size_t got = read_in_pieces(length, [&](size_t at, size_t want) { return fread(buf + at, 1, want, file); });
        return got == length ? 0 : -1;
    }
    case DB_FLAG_BLOCKS: {
        size_t produced = 0;
        long offset = entry.offset;
        while (produced < length) {
            bool stored = false;
            int block = read_block_header(file, offset, &stored);
            if (block < 0)
                return -1;
            size_t room = length - produced < DB_BLOCK_SIZE ? length - produced : DB_BLOCK_SIZE;
            size_t got;
            if (stored) {
                got = fread(buf + produced, 1, static_cast<size_t>(block) < room ? static_cast<size_t>(block) : room, file);
            } else {
                got = static_cast<size_t>(lzss_decode_to_buf(file, buf + produced, static_cast<unsigned int>(block), room));
            }
            // As the stream loads it: a short block is padded with zeros, so that later blocks land where
            // the stream's positions put them (and an empty block cannot stall the loop).
            if (got < room)
                memset(buf + produced + got, 0, room - got);
            produced += room;
            offset += 2 + block;
            if (read_callback != nullptr) {
                read_count += static_cast<unsigned int>(got);
                while (read_count >= read_threshold) {
                    read_count -= read_threshold;
                    read_callback();
                }
            }
        }
        return 0;
    }
    default:
        // Nothing was read: not a success.
        return -1;
    }
}

} // namespace drovane
