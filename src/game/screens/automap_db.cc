// The automap database. The file arrives from save slots as well as from this module, so every read checks
// the whole file before any of it is used, and every change writes a whole new file through the save helper:
// the old database stays as it was until the new one has replaced it.
#include "game/screens/automap_db.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compat.h"
#include "game/screens/lzs.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/db/db_lzss.h"
#include "plib/db/db_reader.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

constexpr int kIndexCount = AUTOMAP_MAPS * AUTOMAP_ELEVATIONS;
constexpr int kGridSize = 200;
constexpr int kRows = 200;
// Scenery of this prototype number is never marked: it would cover the plan.
constexpr int kUnmarkedScenery = 344;

char db_path[COMPAT_MAX_PATH];
bool db_path_set = false;
// Set once this run has written the file at db_path, so exit never removes a file it did not make.
bool db_created = false;
AutomapHeader am_header;

void put_be32(unsigned char* out, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    out[0] = static_cast<unsigned char>(v >> 24);
    out[1] = static_cast<unsigned char>(v >> 16);
    out[2] = static_cast<unsigned char>(v >> 8);
    out[3] = static_cast<unsigned char>(v);
}

void header_bytes(const AutomapHeader* header, unsigned char* out)
{
    out[0] = header->version;
    put_be32(out + 1, header->dataSize);
    for (int i = 0; i < kIndexCount; i++) {
        put_be32(out + 5 + 4 * i, header->offsets[i / AUTOMAP_ELEVATIONS][i % AUTOMAP_ELEVATIONS]);
    }
}

void default_header(AutomapHeader* header)
{
    header->version = AUTOMAP_DB_VERSION;
    header->dataSize = AUTOMAP_HEADER_SIZE;
    for (int map = 0; map < AUTOMAP_MAPS; map++) {
        for (int elevation = 0; elevation < AUTOMAP_ELEVATIONS; elevation++) {
            header->offsets[map][elevation] = automap_default_index(map);
        }
    }
}

// Replaces the database with bytes, whole or not at all.
bool write_db(const unsigned char* bytes, size_t size)
{
    DbSaveFile save;
    if (!db_path_set || !db_save_begin(&save, db_path, false)) {
        return false;
    }
    db_save_write(&save, bytes, size);
    if (!db_save_commit(&save)) {
        return false;
    }
    db_created = true;
    return true;
}

enum class DbRead { ok, absent, failed };

// The whole database file. A file larger than the format allows is read one byte past the limit, so the
// checks refuse it as damaged.
DbRead read_db(std::vector<unsigned char>* bytes)
{
    bytes->clear();
    if (!db_path_set) {
        return DbRead::failed;
    }
    FILE* stream = compat_fopen(db_path, "rb");
    if (stream == nullptr) {
        return errno == ENOENT ? DbRead::absent : DbRead::failed;
    }
    // In pieces, so that a small file does not cost clearing a buffer of the largest size every read.
    size_t size = 0;
    bool more = true;
    while (more && size < AUTOMAP_DB_MAX_SIZE + 1) {
        bytes->resize(std::min(size + 65536, AUTOMAP_DB_MAX_SIZE + 1));
        size_t want = bytes->size() - size;
        size_t got = std::fread(bytes->data() + size, 1, want, stream);
        size += got;
        more = got == want;
    }
    bool ok = std::ferror(stream) == 0;
    std::fclose(stream);
    bytes->resize(ok ? size : 0);
    return ok ? DbRead::ok : DbRead::failed;
}

// Whether the file holds exactly these bytes; read no further than one byte past them.
bool db_holds(const std::vector<unsigned char>& bytes)
{
    FILE* stream = compat_fopen(db_path, "rb");
    if (stream == nullptr) {
        return false;
    }
    std::vector<unsigned char> held(bytes.size() + 1);
    size_t size = std::fread(held.data(), 1, held.size(), stream);
    bool ok = std::ferror(stream) == 0;
    std::fclose(stream);
    return ok && size == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin());
}

void fresh_db(std::vector<unsigned char>* bytes)
{
    AutomapHeader header;
    default_header(&header);
    bytes->assign(AUTOMAP_HEADER_SIZE, 0);
    header_bytes(&header, bytes->data());
}

enum class Live { ok, fresh, damaged, failed };

// The live database, read and checked; a missing one gives a fresh one in its place (in bytes only: the
// caller writes it).
Live read_live_db(std::vector<unsigned char>* bytes, const char* who)
{
    DbRead read = read_db(bytes);
    if (read == DbRead::failed) {
        debug_printf("\nAUTOMAP: Error opening automap database file!\n");
        debug_printf("Error continued: %s: path: %s", who, db_path_set ? db_path : "");
        return Live::failed;
    }
    if (read == DbRead::absent) {
        debug_printf("\nAUTOMAP: No automap database: starting a fresh one.\n");
        fresh_db(bytes);
        return Live::fresh;
    }
    if (automap_db_check(bytes->data(), bytes->size()) != 0) {
        debug_printf("\nAUTOMAP: Error reading automap database file header!\n");
        return Live::damaged;
    }
    return Live::ok;
}

struct EntrySpan {
    int32_t offset;
    int32_t end;
};

} // namespace

// ---- the format ----

int automap_default_index(int map)
{
    if (map < 0 || map >= AUTOMAP_MAPS) {
        return -1;
    }
    if (map <= 2 || (map >= 19 && map <= 23) || (map >= 49 && map <= 54) || map >= 56) {
        return -1;
    }
    return 0;
}

bool YesWriteIndex(int map, int elevation)
{
    return elevation >= 0 && elevation < AUTOMAP_ELEVATIONS && automap_default_index(map) == 0;
}

int automap_db_parse(const unsigned char* data, size_t size, AutomapHeader* header)
{
    if (size < AUTOMAP_HEADER_SIZE || size > AUTOMAP_DB_MAX_SIZE) {
        return -1;
    }
    DbReader reader = db_reader(data, size);
    AutomapHeader h;
    db_read_uint8(&reader, &h.version);
    db_read_be_int32(&reader, &h.dataSize);
    for (int i = 0; i < kIndexCount; i++) {
        db_read_be_int32(&reader, &h.offsets[i / AUTOMAP_ELEVATIONS][i % AUTOMAP_ELEVATIONS]);
    }
    if (reader.failed || h.version != AUTOMAP_DB_VERSION || h.dataSize < 0
        || static_cast<size_t>(h.dataSize) != size) {
        return -1;
    }

    // Every entry must lie wholly past the header and inside the file, apart from every other one.
    EntrySpan spans[kIndexCount];
    int count = 0;
    for (int i = 0; i < kIndexCount; i++) {
        int32_t offset = h.offsets[i / AUTOMAP_ELEVATIONS][i % AUTOMAP_ELEVATIONS];
        if (offset == -1 || offset == 0) {
            continue;
        }
        if (offset < AUTOMAP_HEADER_SIZE || offset > h.dataSize - AUTOMAP_ENTRY_HEADER_SIZE) {
            return -1;
        }
        db_read_seek(&reader, static_cast<size_t>(offset));
        AutomapEntryHeader entry;
        db_read_be_int32(&reader, &entry.dataSize);
        db_read_uint8(&reader, &entry.isCompressed);
        if (reader.failed) {
            return -1;
        }
        bool fits = entry.isCompressed == 1 ? entry.dataSize > 0 && entry.dataSize <= AUTOMAP_IMAGE_SIZE
                  : entry.isCompressed == 0 ? entry.dataSize == AUTOMAP_IMAGE_SIZE
                                            : false;
        if (!fits || entry.dataSize > h.dataSize - offset - AUTOMAP_ENTRY_HEADER_SIZE) {
            return -1;
        }
        spans[count++] = {offset, offset + AUTOMAP_ENTRY_HEADER_SIZE + entry.dataSize};
    }
    std::sort(spans, spans + count, [](const EntrySpan& a, const EntrySpan& b) { return a.offset < b.offset; });
    for (int i = 1; i < count; i++) {
        if (spans[i].offset < spans[i - 1].end) {
            return -1;
        }
    }
    *header = h;
    return 0;
}

int automap_db_image(const unsigned char* data, size_t size, const AutomapHeader* header, int map, int elevation,
    unsigned char* image)
{
    if (map < 0 || map >= AUTOMAP_MAPS || elevation < 0 || elevation >= AUTOMAP_ELEVATIONS) {
        return -1;
    }
    int32_t offset = header->offsets[map][elevation];
    if (offset <= 0) {
        return -1;
    }
    DbReader reader = db_reader(data, size);
    db_read_seek(&reader, static_cast<size_t>(offset));
    AutomapEntryHeader entry;
    db_read_be_int32(&reader, &entry.dataSize);
    db_read_uint8(&reader, &entry.isCompressed);
    if (reader.failed || entry.dataSize <= 0 || entry.dataSize > AUTOMAP_IMAGE_SIZE) {
        return -1;
    }
    const unsigned char* body = db_read_span(&reader, static_cast<size_t>(entry.dataSize));
    if (body == nullptr) {
        return -1;
    }
    if (entry.isCompressed == 1) {
        const size_t image_size = AUTOMAP_IMAGE_SIZE;
        if (lzss_decode_mem(body, static_cast<size_t>(entry.dataSize), image, image_size, nullptr) != image_size) {
            debug_printf("\nAUTOMAP: Error decompressing DB entry!\n");
            return -1;
        }
        return 0;
    }
    if (entry.isCompressed != 0 || entry.dataSize != AUTOMAP_IMAGE_SIZE) {
        return -1;
    }
    std::memcpy(image, body, AUTOMAP_IMAGE_SIZE);
    return 0;
}

int automap_db_check(const unsigned char* data, size_t size)
{
    AutomapHeader header;
    if (automap_db_parse(data, size, &header) != 0) {
        return -1;
    }
    std::vector<unsigned char> image(AUTOMAP_IMAGE_SIZE);
    for (int map = 0; map < AUTOMAP_MAPS; map++) {
        for (int elevation = 0; elevation < AUTOMAP_ELEVATIONS; elevation++) {
            if (header.offsets[map][elevation] > 0
                && automap_db_image(data, size, &header, map, elevation, image.data()) != 0) {
                return -1;
            }
        }
    }
    return 0;
}

bool automap_image_cell(int tile, int* byte, int* shift)
{
    if (tile < 0 || tile >= kGridSize * kRows) {
        return false;
    }
    int row = tile / kGridSize;
    int column = tile % kGridSize;
    // Column 0 lands in the top bits of the next row's first byte; the last row has no next row.
    int at = row * AUTOMAP_ROW_BYTES + (kGridSize - column) / 4;
    if (at >= AUTOMAP_IMAGE_SIZE) {
        return false;
    }
    *byte = at;
    *shift = static_cast<int>((static_cast<unsigned int>(column) - 1) % 4) * 2;
    return true;
}

void automap_image_build(int elevation, unsigned char* image)
{
    std::memset(image, 0, AUTOMAP_IMAGE_SIZE);
    for (int tile = 0; tile < kGridSize * kRows; tile++) {
        for (ObjectListNode* node = obj_list_at(tile); node != nullptr; node = node->next) {
            const Object* object = node->object;
            if (object->elevation != elevation || (object->flags & OBJECT_SEEN) == 0) {
                continue;
            }
            int value;
            int type = fid_type(object->fid);
            if (type == OBJ_TYPE_SCENERY && (object->pid & 0xFFFFFF) != kUnmarkedScenery) {
                value = AUTOMAP_CELL_SCENERY;
            } else if (type == OBJ_TYPE_WALL) {
                value = AUTOMAP_CELL_WALL;
            } else {
                continue;
            }
            int byte;
            int shift;
            if (automap_image_cell(object->tile, &byte, &shift)) {
                image[byte] = static_cast<unsigned char>((image[byte] & ~(3 << shift)) | (value << shift));
            }
        }
    }
}

const unsigned char* automap_entry_pack(const unsigned char* image, unsigned char* packed, AutomapEntryHeader* entry)
{
    entry->dataSize = CompLZS(image, packed, AUTOMAP_IMAGE_SIZE);
    entry->isCompressed = 1;
    if (entry->dataSize > 0) {
        return packed;
    }
    entry->dataSize = AUTOMAP_IMAGE_SIZE;
    entry->isCompressed = 0;
    return image;
}

// ---- the file ----

const char* automap_db_path()
{
    return db_path_set ? db_path : nullptr;
}

bool automap_db_set_path(const char* patches)
{
    if (patches == nullptr || patches[0] == '\0') {
        patches = "DATA";
    }
    // Room left for the file's name.
    char dir[COMPAT_MAX_PATH - 12];
    int length = std::snprintf(dir, sizeof(dir), "%s/MAPS", patches);
    if (length < 0 || length >= static_cast<int>(sizeof(dir))) {
        db_path_set = false;
        return false;
    }
    compat_windows_path_to_native(dir);
    compat_mkdir(patches);
    compat_mkdir(dir);
    compat_resolve_path(dir);
    std::snprintf(db_path, sizeof(db_path), "%s/AUTOMAP.DB", dir);
    compat_resolve_path(db_path);
    db_path_set = true;
    db_created = false;
    return true;
}

int automap_db_remove()
{
    if (!db_path_set || !db_created) {
        return 0;
    }
    db_created = false;
    if (compat_remove(db_path) != 0) {
        debug_printf("\nAUTOMAP: Error removing database!\n");
        return -1;
    }
    return 0;
}

int am_wrx_init()
{
    if (!db_path_set) {
        debug_printf("\nAUTOMAP: Error reading config info!\n");
        return -1;
    }
    std::vector<unsigned char> bytes;
    fresh_db(&bytes);
    // Every game reset lands here: a file this run made that nothing has recorded into since is fresh
    // already, and writing it again cost a sync each time.
    if (db_created && db_holds(bytes)) {
        return 0;
    }
    if (!write_db(bytes.data(), bytes.size())) {
        debug_printf("\nAUTOMAP: Error creating automap database file!\n");
        return -1;
    }
    return 0;
}

int automap_db_mend()
{
    // A game whose database has no place runs without one: there is nothing to mend.
    if (!db_path_set) {
        return 0;
    }
    std::vector<unsigned char> bytes;
    Live live = read_live_db(&bytes, "automap_db_mend");
    if (live == Live::ok) {
        return 0;
    }
    if (live == Live::failed) {
        return -1;
    }
    if (live == Live::damaged) {
        // Nothing of a refused file can be read again, and kept it would fail every recording after it.
        debug_printf("\nAUTOMAP: Damaged automap database replaced by a fresh one.\n");
        fresh_db(&bytes);
    }
    if (!write_db(bytes.data(), bytes.size())) {
        debug_printf("\nAUTOMAP: Error creating automap database file!\n");
        return -1;
    }
    return 0;
}

int automap_db_copy(std::vector<unsigned char>* bytes)
{
    if (!db_path_set) {
        bytes->clear();
        return 0;
    }
    return read_live_db(bytes, "automap_db_copy") == Live::ok ? 0 : -1;
}

int automap_db_install(const unsigned char* data, size_t size)
{
    std::vector<unsigned char> bytes;
    if (size == 0) {
        fresh_db(&bytes);
    } else if (automap_db_check(data, size) != 0) {
        debug_printf("\nAUTOMAP: Error reading automap database header!\n");
        return -1;
    } else {
        bytes.assign(data, data + size);
    }
    if (!db_path_set) {
        return 0;
    }
    if (!write_db(bytes.data(), bytes.size())) {
        debug_printf("\nAUTOMAP: Error creating automap database file!\n");
        return -1;
    }
    return 0;
}

int automap_wrx_save()
{
    int map = map_data.index;
    int elevation = map_elevation;
    if (!YesWriteIndex(map, elevation) || !db_path_set) {
        return 0;
    }
    // A missing database is started here rather than failing this and every later recording; a damaged one
    // is refused and left as it is.
    std::vector<unsigned char> old;
    Live live = read_live_db(&old, "automap_wrx_save");
    AutomapHeader header;
    if ((live != Live::ok && live != Live::fresh) || automap_db_parse(old.data(), old.size(), &header) != 0) {
        return -1;
    }
    int32_t offset = header.offsets[map][elevation];
    if (offset < 0) {
        return 0;
    }
    debug_printf("\nAUTOMAP: Saving AutoMap DB index %d, level %d\n", map, elevation);

    std::vector<unsigned char> image(AUTOMAP_IMAGE_SIZE);
    std::vector<unsigned char> packed(AUTOMAP_IMAGE_SIZE);
    obj_process_seen();
    automap_image_build(elevation, image.data());
    AutomapEntryHeader entry;
    const unsigned char* data = automap_entry_pack(image.data(), packed.data(), &entry);
    unsigned char entryHeader[AUTOMAP_ENTRY_HEADER_SIZE];
    put_be32(entryHeader, entry.dataSize);
    entryHeader[4] = entry.isCompressed;

    // The new file: everything before the entry, the new entry, everything after the old one. A first
    // recording has nothing after it and goes at the end.
    size_t before = offset == 0 ? old.size() : static_cast<size_t>(offset);
    size_t after = before;
    int32_t oldSize = 0;
    if (offset > 0) {
        DbReader reader = db_reader(old.data(), old.size());
        db_read_seek(&reader, static_cast<size_t>(offset));
        db_read_be_int32(&reader, &oldSize);
        oldSize += AUTOMAP_ENTRY_HEADER_SIZE;
        after = static_cast<size_t>(offset) + static_cast<size_t>(oldSize);
    }
    int32_t newSize = AUTOMAP_ENTRY_HEADER_SIZE + entry.dataSize;
    int32_t delta = newSize - oldSize;
    for (auto& row : header.offsets) {
        for (int32_t& value : row) {
            if (offset > 0 && value > offset) {
                value += delta;
            }
        }
    }
    header.offsets[map][elevation] = static_cast<int32_t>(before);
    header.dataSize += delta;

    std::vector<unsigned char> out;
    out.reserve(static_cast<size_t>(header.dataSize));
    out.insert(out.end(), old.begin(), old.begin() + static_cast<std::ptrdiff_t>(before));
    out.insert(out.end(), entryHeader, entryHeader + AUTOMAP_ENTRY_HEADER_SIZE);
    out.insert(out.end(), data, data + entry.dataSize);
    out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(after), old.end());
    header_bytes(&header, out.data());
    if (!write_db(out.data(), out.size())) {
        debug_printf("\nAUTOMAP: Error writing automap database entry data!\n");
        return -1;
    }
    return 1;
}

int ReadAMList(AutomapHeader** header)
{
    std::vector<unsigned char> bytes;
    if (read_db(&bytes) != DbRead::ok) {
        debug_printf("\nAUTOMAP: Error opening database file for reading!\n");
        debug_printf("Error continued: ReadAMList: path: %s", db_path_set ? db_path : "");
        return -1;
    }
    if (automap_db_parse(bytes.data(), bytes.size(), &am_header) != 0) {
        debug_printf("\nAUTOMAP: Error reading automap database header!\n");
        return -1;
    }
    *header = &am_header;
    return 0;
}

int AM_ReadEntry(int map, int elevation, unsigned char* image)
{
    std::vector<unsigned char> bytes;
    if (read_db(&bytes) != DbRead::ok) {
        debug_printf("\nAUTOMAP: Error opening automap database file!\n");
        debug_printf("Error continued: AM_ReadEntry: path: %s", db_path_set ? db_path : "");
        return -1;
    }
    AutomapHeader header;
    if (automap_db_parse(bytes.data(), bytes.size(), &header) != 0) {
        debug_printf("\nAUTOMAP: Error reading automap database header!\n");
        return -1;
    }
    if (automap_db_image(bytes.data(), bytes.size(), &header, map, elevation, image) != 0) {
        debug_printf("\nAUTOMAP: Error reading automap database entry data!\n");
        return -1;
    }
    return 0;
}

int draw_top_down_map_wristal(int window, int map, int elevation)
{
    std::vector<unsigned char> image(AUTOMAP_IMAGE_SIZE);
    if (AM_ReadEntry(map, elevation, image.data()) != 0) {
        return -1;
    }
    unsigned char* buf = win_get_buf(window);
    int width = win_width(window);
    int height = win_height(window);
    if (buf == nullptr) {
        return -1;
    }
    unsigned char colors[3] = {0, colorTable[0x3E0], colorTable[0x1E0]};
    for (int row = 0; row < kRows; row++) {
        int y = 105 + 2 * row;
        // The plan is taller than the device's window: the rows below its edge are left out.
        if (y >= height) {
            break;
        }
        for (int k = 0; k < kGridSize; k++) {
            int x = 238 + 2 * k;
            if (x + 1 >= width) {
                break;
            }
            int value = (image[row * AUTOMAP_ROW_BYTES + k / 4] >> (6 - 2 * (k % 4))) & 3;
            if (value == AUTOMAP_CELL_WALL || value == AUTOMAP_CELL_SCENERY) {
                buf[y * width + x] = colors[value];
                buf[y * width + x + 1] = colors[value];
            }
        }
    }
    return 0;
}

} // namespace drovane
