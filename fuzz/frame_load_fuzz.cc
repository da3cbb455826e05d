// Frame files: the target reads the bytes on its own (the big-endian header, then each stored direction's
// frame records and pixels one after another) and decides whether they make a whole frame file. The loader
// must take exactly those, and give every header field, frame record and pixel as the bytes hold them, every
// frame inside its block. The saved copy is read the same way: every header field must be the input's, named
// when it differs, and the frames the stored directions' records and pixels exactly as the input held them
// (shared directions written once, nothing after them); the copy then loads back to the same bytes in memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "game/world/art.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at;

    bool has(size_t n) const { return at <= size && size - at >= n; }
    int16_t be16()
    {
        int16_t v = static_cast<int16_t>((data[at] << 8) | data[at + 1]);
        at += 2;
        return v;
    }
    int32_t be32()
    {
        uint32_t v = (static_cast<uint32_t>(data[at]) << 24) | (static_cast<uint32_t>(data[at + 1]) << 16)
            | (static_cast<uint32_t>(data[at + 2]) << 8) | data[at + 3];
        at += 4;
        return static_cast<int32_t>(v);
    }
};

struct FrameRecord {
    int16_t width;
    int16_t height;
    int32_t size;
    int16_t x;
    int16_t y;
    size_t pixels; // offset of the pixels in the input
};

struct FrameFile {
    int32_t version;
    int16_t fps;
    int16_t action;
    int16_t count;
    int16_t xOffsets[6];
    int16_t yOffsets[6];
    int32_t dataOffsets[6];
    int32_t dataSize;
    // Bytes the stored directions' frames take after the header.
    long long frameBytes = 0;
    // The frames of each direction; a direction whose offset repeats the one before shares its frames.
    std::vector<FrameRecord> frames[6];
};

// True when the bytes make a frame file the engine takes: the 62-byte header, counts and offsets not negative
// and inside the declared frame data, that data inside the file, and every stored direction's frames (records
// of width x height pixels, neither negative) following one another from where its offset says, within it.
bool read_frame_file(const uint8_t* data, size_t size, FrameFile& file)
{
    Reader r{data, size, 0};
    if (!r.has(62))
        return false;
    file.version = r.be32();
    file.fps = r.be16();
    file.action = r.be16();
    file.count = r.be16();
    for (int16_t& v : file.xOffsets)
        v = r.be16();
    for (int16_t& v : file.yOffsets)
        v = r.be16();
    for (int32_t& v : file.dataOffsets)
        v = r.be32();
    file.dataSize = r.be32();
    if (file.count < 0 || file.dataSize < 0 || static_cast<long long>(file.dataSize) > static_cast<long long>(size) - 62)
        return false;
    for (int32_t offset : file.dataOffsets) {
        if (offset < 0 || offset > file.dataSize)
            return false;
    }
    long long consumed = 0;
    for (int d = 0; d < 6; d++) {
        if (d > 0 && file.dataOffsets[d] == file.dataOffsets[d - 1]) {
            file.frames[d] = file.frames[d - 1];
            continue;
        }
        if (file.dataOffsets[d] != consumed)
            return false;
        for (int f = 0; f < file.count; f++) {
            if (!r.has(12))
                return false;
            FrameRecord frame;
            frame.width = r.be16();
            frame.height = r.be16();
            frame.size = r.be32();
            frame.x = r.be16();
            frame.y = r.be16();
            if (frame.width < 0 || frame.height < 0 || frame.size != frame.width * frame.height)
                return false;
            consumed += 12 + static_cast<long long>(frame.size);
            if (consumed > file.dataSize || !r.has(static_cast<size_t>(frame.size)))
                return false;
            frame.pixels = r.at;
            r.at += static_cast<size_t>(frame.size);
            file.frames[d].push_back(frame);
        }
    }
    file.frameBytes = consumed;
    return true;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "frame_load_fuzz: saved copy: %s\n", what);
    std::abort();
}

// The saved copy's bytes against the input's, header field by field, then the frames.
void check_saved(const std::vector<uint8_t>& saved, const uint8_t* data, const FrameFile& file)
{
    if (saved.size() < 62)
        fail("header cut short");
    Reader r{saved.data(), saved.size(), 0};
    if (r.be32() != file.version)
        fail("version");
    if (r.be16() != file.fps)
        fail("frames per second");
    if (r.be16() != file.action)
        fail("action frame");
    if (r.be16() != file.count)
        fail("frame count");
    for (int16_t v : file.xOffsets) {
        if (r.be16() != v)
            fail("x offsets");
    }
    for (int16_t v : file.yOffsets) {
        if (r.be16() != v)
            fail("y offsets");
    }
    for (int32_t v : file.dataOffsets) {
        if (r.be32() != v)
            fail("data offsets");
    }
    if (r.be32() != file.dataSize)
        fail("data size");
    if (static_cast<long long>(saved.size()) - 62 != file.frameBytes)
        fail("frame data length");
    if (std::memcmp(saved.data() + 62, data + 62, static_cast<size_t>(file.frameBytes)) != 0)
        fail("frame records or pixels");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    test::fuzz_db_open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameFile file;
    bool whole = read_frame_file(data, size, file);
    test::fuzz_write_input("in.frm", data, size);
    Art* art = load_frame("in.frm");
    if ((art != nullptr) != whole)
        __builtin_trap();
    if (art == nullptr)
        return 0;
    if (art->version != file.version || art->framesPerSecond != file.fps || art->actionFrame != file.action
        || art->frameCount != file.count || art->dataSize != file.dataSize
        || art_frame_fps(art) != (file.fps == 0 ? 10 : file.fps) || art_frame_action_frame(art) != file.action
        || art_frame_max_frame(art) != file.count)
        __builtin_trap();
    for (int d = 0; d < 6; d++) {
        if (art->xOffsets[d] != file.xOffsets[d] || art->yOffsets[d] != file.yOffsets[d]
            || art->dataOffsets[d] != file.dataOffsets[d])
            __builtin_trap();
    }
    int memory = art_memory_size(art);
    unsigned char* start = reinterpret_cast<unsigned char*>(art);
    for (int d = 0; d < 6; d++) {
        for (int f = 0; f < file.count; f++) {
            const FrameRecord& want = file.frames[d][f];
            ArtFrame* frame = frame_ptr(art, f, d);
            unsigned char* pixels = art_frame_data(art, f, d);
            if (frame == nullptr || pixels == nullptr)
                __builtin_trap();
            if (pixels + frame->size > start + memory)
                __builtin_trap();
            if (frame->width != want.width || frame->height != want.height || frame->size != want.size
                || frame->x != want.x || frame->y != want.y)
                __builtin_trap();
            if (std::memcmp(pixels, data + want.pixels, static_cast<size_t>(want.size)) != 0)
                __builtin_trap();
        }
    }
    if (save_frame("out.frm", start) != 0)
        __builtin_trap();
    check_saved(test::read_file(test::fuzz_dir().join("out.frm")), data, file);
    Art* copy = load_frame("out.frm");
    if (copy == nullptr) {
        // Only a header that declares more frame data than its frames hold may keep the copy from
        // loading: the copy leaves out whatever lay after the frames.
        long long written = static_cast<long long>(std::filesystem::file_size(test::fuzz_dir().join("out.frm"))) - 62;
        if (art->dataSize <= written)
            __builtin_trap();
        mem_free(art);
        return 0;
    }
    if (art_memory_size(copy) != memory)
        __builtin_trap();
    for (int d = 0; d < 6; d++) {
        for (int f = 0; f < art_frame_max_frame(art); f++) {
            ArtFrame* a = frame_ptr(art, f, d);
            ArtFrame* b = frame_ptr(copy, f, d);
            if (std::memcmp(a, b, ART_FRAME_HEADER_SIZE + a->size) != 0)
                __builtin_trap();
        }
    }
    mem_free(copy);
    mem_free(art);
    return 0;
}
