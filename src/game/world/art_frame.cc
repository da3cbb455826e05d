// Frame files: loading into the padded in-memory form, saving, the art cache callbacks, locking and the
// accessors that walk to a frame. Files are untrusted: every offset and size is checked before use.
#include "game/world/art.h"
#include "game/base/game_shared.h"

#include <climits>
#include <cstring>

#include "plib/vxw/grbuf.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// Zero bytes needed after a frame's pixels so the next frame record starts on a multiple of 4: 5
// pixels need 3, 8 need none. Loading, walking and the size estimate all depend on this rule, so
// it cannot change in one place alone.
int frame_padding(int pixels)
{
    return (-pixels) & 3;
}

// A direction whose offset equals that of the one before it shares that direction's frames and has
// no data of its own. Direction 0 counts as stored without a comparison, which also keeps the
// index from reaching -1.
bool direction_stored(const Art* art, int direction)
{
    return direction == 0 || art->dataOffsets[direction] != art->dataOffsets[direction - 1];
}

// Header checks that need no frame: counts and sizes not negative and small enough to add up.
bool art_header_sane(const Art* art)
{
    if (art->frameCount < 0 || art->dataSize < 0)
        return false;
    // An offset equal to dataSize passes here, since a header without frames has offsets and size
    // all zero.
    for (int d = 0; d < 6; d++) {
        if (art->dataOffsets[d] < 0 || art->dataOffsets[d] > art->dataSize)
            return false;
    }
    return art_memory_size(art) != -1;
}

// The frame data a header declares must be in the file: a small file cannot ask for a huge block.
bool art_header_fits(const Art* art, DB_FILE* stream)
{
    // Pixel data can fill at most what follows the 62 header bytes: in a file of 100 bytes, a
    // dataSize of 38 passes and 39 fails. The length test comes first so that the subtraction
    // cannot go negative.
    long length = db_filelength(stream);
    return length >= ART_FILE_HEADER_SIZE && static_cast<long long>(art->dataSize) <= length - ART_FILE_HEADER_SIZE;
}

// Makes the critter database current when fid is a critter and that database is open, and returns
// the one that was current before. Each call is paired with art_restore_db on the returned value,
// so the selection does not leak into later file access.
DB_DATABASE* art_select_critters(int fid)
{
    DB_DATABASE* previous = db_current();
    if (fid_type(fid) == OBJ_TYPE_CRITTER && critter_db_handle != nullptr && critter_db_handle != DB_INVALID)
        db_select(critter_db_handle);
    return previous;
}

// Counterpart of art_select_critters; DB_INVALID means there was no usable selection to go back
// to.
void art_restore_db(DB_DATABASE* previous)
{
    if (previous != DB_INVALID)
        db_select(previous);
}

// Reads the frames of every stored direction into buffer (capacity bytes); the header is already read.
int art_read_frames(Art* art, DB_FILE* stream, unsigned char* buffer, long long capacity)
{
    // Pad bytes inserted so far over all stored directions. Offsets in the header count bytes on
    // disk, where no padding exists, so this is the distance by which memory runs ahead of them.
    int padding = 0;
    long long consumed = 0; // bytes of frame data read so far
    for (int d = 0; d < 6; d++) {
        if (!direction_stored(art, d)) {
            // A shared direction has the same offset as its predecessor and so needs the same
            // padding; going upwards from 0 means the predecessor's value is already set.
            art->padding[d] = art->padding[d - 1];
            continue;
        }
        // Stored directions follow one another: the offset must be where the data got to.
        if (art->dataOffsets[d] != consumed)
            return -5;
        // Fixed before the direction's frames are read, because frame_ptr adds it to the disk
        // offset. With two 5-pixel frames in direction 0, direction 1 has offset 34 and padding 6,
        // so it starts at 88 + 34 + 6 = 128, just behind two records of 20 bytes.
        art->padding[d] = padding;
        long long position = ART_HEADER_SIZE + static_cast<long long>(art->dataOffsets[d]) + padding;
        for (int f = 0; f < art->frameCount; f++) {
            ArtFrame frame;
            if (db_freadInt16(stream, &frame.width) == -1 || db_freadInt16(stream, &frame.height) == -1
                || db_freadInt32(stream, &frame.size) == -1 || db_freadInt16(stream, &frame.x) == -1
                || db_freadInt16(stream, &frame.y) == -1)
                return -5;
            // The size must match the dimensions, as accessors hand out width and height while the
            // walk to the next frame uses size. The product of two non-negative 16-bit values fits
            // in 32 bits.
            if (frame.width < 0 || frame.height < 0 || frame.size != static_cast<int32_t>(frame.width) * frame.height)
                return -5;
            int pad = frame_padding(frame.size);
            consumed += ART_FRAME_HEADER_SIZE + static_cast<long long>(frame.size);
            // Two limits are tested before anything is written: the data the header declared,
            // counted without padding, and the room in the buffer, counted with it.
            if (consumed > art->dataSize || position + ART_FRAME_HEADER_SIZE + frame.size + pad > capacity)
                return -5;
            std::memcpy(buffer + position, &frame, sizeof(frame));
            if (db_fread(buffer + position + ART_FRAME_HEADER_SIZE, 1, frame.size, stream) != static_cast<size_t>(frame.size))
                return -5;
            // Clearing the pad bytes gives the block a defined content throughout; they are not
            // part of the file.
            std::memset(buffer + position + ART_FRAME_HEADER_SIZE + frame.size, 0, pad);
            position += ART_FRAME_HEADER_SIZE + frame.size + pad;
            padding += pad;
        }
    }
    return 0;
}

// capacity < 0: the buffer holds the memory size the header asks for.
int load_frame_checked(const char* path, unsigned char* buffer, long long capacity)
{
    // The result codes are those of load_frame_into. The header is read straight into the buffer,
    // which is why a known capacity below 88 is refused before reading.
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream == nullptr)
        return -2;
    Art* art = reinterpret_cast<Art*>(buffer);
    if (capacity >= 0 && capacity < ART_HEADER_SIZE) {
        db_fclose(stream);
        return -3;
    }
    if (art_readFrameData(art, stream) != 0 || !art_header_sane(art)) {
        db_fclose(stream);
        return -3;
    }
    int memory = art_memory_size(art);
    // The limit becomes the smaller of the buffer and what the header accounts for, so frames
    // cannot spill past the computed size even in a larger buffer.
    if (capacity < 0 || capacity > memory)
        capacity = memory;
    int result = art_read_frames(art, stream, buffer, capacity);
    db_fclose(stream);
    return result;
}

// Shared argument check for frame_ptr. A frameCount of zero rejects every frame number.
bool frame_args_ok(Art* art, int frame, int direction)
{
    return art != nullptr && direction >= 0 && direction < 6 && frame >= 0 && frame < art->frameCount;
}

} // namespace

// Adds the worst case of 3 pad bytes for each frame of each stored direction, because the header
// alone does not tell the frame sizes. Two 5-pixel frames in one stored direction give 88 + 34 + 6
// = 128, an exact fit; two 8-pixel frames give 88 + 40 + 6 = 134, of which 128 are used.
int art_memory_size(const Art* art)
{
    if (art->frameCount < 0 || art->dataSize < 0)
        return -1;
    int stored = 0;
    for (int d = 0; d < 6; d++) {
        if (direction_stored(art, d))
            stored++;
    }
    // Summed in 64 bits, so large header values are caught by the limit below instead of wrapping.
    long long size = ART_HEADER_SIZE + static_cast<long long>(art->dataSize) + 3LL * art->frameCount * stored;
    if (size > INT_MAX / 2)
        return -1;
    return static_cast<int>(size);
}

// Reads field by field because the two layouts differ: memory has a 2-byte gap before dataOffsets
// and the padding array, neither of which is on disk. The padding array is left untouched here;
// art_read_frames fills it.
int art_readFrameData(Art* art, DB_FILE* stream)
{
    if (db_freadInt32(stream, &art->version) == -1)
        return -1;
    if (db_freadInt16(stream, &art->framesPerSecond) == -1)
        return -1;
    if (db_freadInt16(stream, &art->actionFrame) == -1)
        return -1;
    if (db_freadInt16(stream, &art->frameCount) == -1)
        return -1;
    if (db_freadInt16List(stream, art->xOffsets, 6) == -1)
        return -1;
    if (db_freadInt16List(stream, art->yOffsets, 6) == -1)
        return -1;
    if (db_freadInt32List(stream, art->dataOffsets, 6) == -1)
        return -1;
    if (db_freadInt32(stream, &art->dataSize) == -1)
        return -1;
    return 0;
}

// Bounded variant. A negative size is turned into 0 and then refused, since a negative capacity
// would otherwise select the mode that takes the buffer's size from the header.
int load_frame_into(const char* path, unsigned char* buffer, int size)
{
    return load_frame_checked(path, buffer, size < 0 ? 0 : size);
}

// The caller must supply a buffer of at least art_memory_size for this file's header, as no other
// bound is known here.
int load_frame_into(const char* path, unsigned char* buffer)
{
    return load_frame_checked(path, buffer, -1);
}

// The caller owns the block and releases it with mem_free or art_data_free. Any failure, including
// one in the middle of the frames, frees it and gives null.
Art* load_frame(const char* path)
{
    // One open: the header sizes the block, and the frames follow from the same stream.
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream == nullptr)
        return nullptr;
    // Cleared whole, the gaps between its fields included: the header is copied into the block.
    Art header;
    std::memset(&header, 0, sizeof(header));
    bool ok = art_readFrameData(&header, stream) == 0 && art_header_sane(&header) && art_header_fits(&header, stream);
    if (!ok) {
        db_fclose(stream);
        return nullptr;
    }
    int size = art_memory_size(&header);
    unsigned char* data = static_cast<unsigned char*>(mem_malloc(size));
    if (data == nullptr) {
        db_fclose(stream);
        return nullptr;
    }
    std::memcpy(data, &header, sizeof(header));
    int result = art_read_frames(reinterpret_cast<Art*>(data), stream, data, size);
    db_fclose(stream);
    if (result != 0) {
        mem_free(data);
        return nullptr;
    }
    return reinterpret_cast<Art*>(data);
}

// Writes the disk form of an Art in memory: header fields, then each stored direction's frames
// without pad bytes. The offsets go out unchanged because they already count disk bytes. The
// padding array must be filled as by loading, since frame_ptr uses it to find the frames.
int save_frame(const char* path, unsigned char* data)
{
    if (data == nullptr)
        return -1;
    Art* art = reinterpret_cast<Art*>(data);
    DB_FILE* stream = db_fopen_save(path, "wb");
    if (stream == nullptr)
        return -1;
    bool ok = db_fwriteInt32(stream, art->version) == 0 && db_fwriteInt16(stream, art->framesPerSecond) == 0
        && db_fwriteInt16(stream, art->actionFrame) == 0 && db_fwriteInt16(stream, art->frameCount) == 0
        && db_fwriteInt16List(stream, art->xOffsets, 6) == 0 && db_fwriteInt16List(stream, art->yOffsets, 6) == 0
        && db_fwriteInt32List(stream, art->dataOffsets, 6) == 0 && db_fwriteInt32(stream, art->dataSize) == 0;
    for (int d = 0; d < 6 && ok; d++) {
        // Shared directions are skipped, which matches how art_read_frames expects the data to
        // follow on.
        if (!direction_stored(art, d))
            continue;
        for (int f = 0; f < art->frameCount && ok; f++) {
            ArtFrame* frame = frame_ptr(art, f, d);
            ok = db_fwriteInt16(stream, frame->width) == 0 && db_fwriteInt16(stream, frame->height) == 0
                && db_fwriteInt32(stream, frame->size) == 0 && db_fwriteInt16(stream, frame->x) == 0
                && db_fwriteInt16(stream, frame->y) == 0
                && db_fwrite(reinterpret_cast<unsigned char*>(frame) + ART_FRAME_HEADER_SIZE, 1, frame->size, stream)
                    == static_cast<size_t>(frame->size);
        }
    }
    if (!ok) {
        db_fclose(stream);
        return -1;
    }
    // The commit is reached only after every write succeeded; a failed write closes the stream and
    // returns -1.
    return db_fcommit(stream);
}

// The file name of fid in a buffer of the caller's, kept while later lookups reuse the name's own.
static bool art_name_copy(int fid, char (&path)[DB_MAX_PATH])
{
    char* name = art_get_name(fid);
    if (name == nullptr)
        return false;
    std::strncpy(path, name, sizeof(path) - 1);
    // strncpy leaves no terminator when the name fills the space, so the last byte is set by hand.
    path[sizeof(path) - 1] = '\0';
    return true;
}

// Size callback of the art cache. It reads just the header and returns the upper bound of
// art_memory_size, which becomes the size of the block art_data_load fills. On failure *size is
// left unchanged.
int art_data_size(int fid, int* size)
{
    char path[DB_MAX_PATH];
    if (!art_name_copy(fid, path))
        return -1;

    DB_DATABASE* previous = art_select_critters(fid);
    int result = -1;
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream != nullptr) {
        Art header;
        if (art_readFrameData(&header, stream) == 0 && art_header_sane(&header) && art_header_fits(&header, stream)) {
            *size = art_memory_size(&header);
            result = 0;
        }
        db_fclose(stream);
    }
    art_restore_db(previous);
    return result;
}

// Read callback of the art cache. On entry *size is the capacity of the block, on success it is
// the memory size of the header actually read; cache_load drops the item if that exceeds the
// block.
int art_data_load(int fid, int* size, unsigned char* buffer)
{
    char path[DB_MAX_PATH];
    if (!art_name_copy(fid, path))
        return -1;

    DB_DATABASE* previous = art_select_critters(fid);
    // The block holds what the size callback asked for; a file changed since cannot write past it.
    int result = load_frame_into(path, buffer, *size);
    art_restore_db(previous);
    if (result != 0)
        return -1;
    *size = art_memory_size(reinterpret_cast<Art*>(buffer));
    return 0;
}

void art_data_free(void* data)
{
    mem_free(data);
}

// The pointer stays valid until the matching art_ptr_unlock on *handle. A miss loads the file
// through the cache, so this can evict other unlocked art.
Art* art_ptr_lock(int fid, CacheEntry** handle)
{
    if (handle == nullptr)
        return nullptr;
    void* data = nullptr;
    if (!cache_lock(&art_cache, fid, &data, handle))
        return nullptr;
    return static_cast<Art*>(data);
}

// If the art loads but the frame or direction is out of range, the result is null while *handle is
// set and the lock is held.
unsigned char* art_ptr_lock_data(int fid, int frame, int direction, CacheEntry** handle)
{
    Art* art = art_ptr_lock(fid, handle);
    if (art == nullptr)
        return nullptr;
    return art_frame_data(art, frame, direction);
}

// Gives the pixels and dimensions of frame 0 in direction 0, with the art left locked until
// art_ptr_unlock.
unsigned char* art_lock(int fid, CacheEntry** handle, int* width, int* height)
{
    if (handle == nullptr)
        return nullptr;
    *handle = nullptr;
    Art* art = art_ptr_lock(fid, handle);
    if (art == nullptr)
        return nullptr;
    if (art->frameCount < 1) {
        *width = -1;
        return nullptr;
    }
    ArtFrame* frame = frame_ptr(art, 0, 0);
    *width = frame->width;
    *height = frame->height;
    return reinterpret_cast<unsigned char*>(frame) + ART_FRAME_HEADER_SIZE;
}

int art_ptr_unlock(CacheEntry* handle)
{
    return cache_unlock(&art_cache, handle);
}

// Translates the cache's 1 for success into 0, and 0 into -1. Locked art stays in the cache.
int art_flush()
{
    return cache_flush(&art_cache) ? 0 : -1;
}

int art_discard(int fid)
{
    return cache_discard(&art_cache, fid) ? 0 : -1;
}

// A missing art or a rate of zero falls back to 10 frames per second, so callers can divide by the
// result.
int art_frame_fps(Art* art)
{
    if (art == nullptr || art->framesPerSecond == 0)
        return 10;
    return art->framesPerSecond;
}

int art_frame_action_frame(Art* art)
{
    return art == nullptr ? -1 : art->actionFrame;
}

int art_frame_max_frame(Art* art)
{
    return art == nullptr ? -1 : art->frameCount;
}

int art_frame_width(Art* art, int frame, int direction)
{
    ArtFrame* f = frame_ptr(art, frame, direction);
    return f == nullptr ? -1 : f->width;
}

int art_frame_length(Art* art, int frame, int direction)
{
    ArtFrame* f = frame_ptr(art, frame, direction);
    return f == nullptr ? -1 : f->height;
}

// Either output may be null. On failure the outputs are set to 0 and the result is -1.
int art_frame_width_length(Art* art, int frame, int direction, int* width, int* height)
{
    ArtFrame* f = frame_ptr(art, frame, direction);
    if (f == nullptr) {
        if (width != nullptr)
            *width = 0;
        if (height != nullptr)
            *height = 0;
        return -1;
    }
    if (width != nullptr)
        *width = f->width;
    if (height != nullptr)
        *height = f->height;
    return 0;
}

int art_frame_hot(Art* art, int frame, int direction, int* x, int* y)
{
    ArtFrame* f = frame_ptr(art, frame, direction);
    if (f == nullptr)
        return -1;
    *x = f->x;
    *y = f->y;
    return 0;
}

// The offsets belong to the direction as a whole and come from the header, so no frame is walked.
int art_frame_offset(Art* art, int direction, int* x, int* y)
{
    if (art == nullptr || direction < 0 || direction >= 6)
        return -1;
    *x = art->xOffsets[direction];
    *y = art->yOffsets[direction];
    return 0;
}

unsigned char* art_frame_data(Art* art, int frame, int direction)
{
    ArtFrame* f = frame_ptr(art, frame, direction);
    return f == nullptr ? nullptr : reinterpret_cast<unsigned char*>(f) + ART_FRAME_HEADER_SIZE;
}

// Frames vary in size and there is no table of their positions, so the walk starts at the
// direction's first record and steps over each earlier one. The cost grows with the frame number.
// A 5-pixel frame is passed in 12 + 5 + 3 = 20 bytes.
ArtFrame* frame_ptr(Art* art, int frame, int direction)
{
    if (!frame_args_ok(art, frame, direction))
        return nullptr;
    unsigned char* p = reinterpret_cast<unsigned char*>(art) + ART_HEADER_SIZE + art->dataOffsets[direction] + art->padding[direction];
    for (int i = 0; i < frame; i++) {
        ArtFrame* f = reinterpret_cast<ArtFrame*>(p);
        p += ART_FRAME_HEADER_SIZE + f->size + frame_padding(f->size);
    }
    return reinterpret_cast<ArtFrame*>(p);
}

// Draws frame 0 of direction 0 centred in a width by height box, shrinking it with its proportions
// kept when it does not fit. The result is 0 when the art cannot be locked and otherwise that of
// the unlock.
int scale_art(int fid, unsigned char* dest, int width, int height, int pitch)
{
    CacheEntry* handle;
    Art* art = art_ptr_lock(fid, &handle);
    if (art == nullptr)
        return 0;
    int fw = -1;
    int fh = -1;
    art_frame_width_length(art, 0, 0, &fw, &fh);
    unsigned char* pixels = art_frame_data(art, 0, 0);
    if (pixels != nullptr && fw > 0 && fh > 0) {
        // Art that fits is not enlarged: a 20 by 10 frame in a 60 by 40 box is copied at column
        // 20, row 15.
        if (width - fw >= 0 && height - fh >= 0) {
            trans_buf_to_buf(pixels, fw, fh, fw, dest + pitch * ((height - fh) / 2) + (width - fw) / 2, pitch);
        } else if (static_cast<long long>(height) * fw >= static_cast<long long>(width) * fh) {
            // Width is the tighter limit: a 100 by 50 frame in a 50 by 50 box becomes 50 by 25,
            // starting at row 12. The products are 64-bit to rule out overflow.
            int sh = static_cast<int>(static_cast<long long>(width) * fh / fw);
            trans_cscale(pixels, fw, fh, fw, dest + pitch * ((height - sh) / 2), width, sh, pitch);
        } else {
            // Height is the tighter limit: a 50 by 100 frame in a 50 by 50 box becomes 25 by 50,
            // starting at column 12.
            int sw = static_cast<int>(static_cast<long long>(height) * fw / fh);
            trans_cscale(pixels, fw, fh, fw, dest + (width - sw) / 2, sw, height, pitch);
        }
    }
    return art_ptr_unlock(handle);
}

} // namespace drovane
