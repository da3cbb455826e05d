// Frame files: any bytes either fail to load or give an art whose every frame the accessors reach
// inside its block, and which saves and loads back to the same bytes in memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "game/world/art.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    test::fuzz_db_open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test::fuzz_write_input("in.frm", data, size);
    Art* art = load_frame("in.frm");
    if (art == nullptr)
        return 0;
    int memory = art_memory_size(art);
    unsigned char* start = reinterpret_cast<unsigned char*>(art);
    unsigned sum = 0;
    for (int d = 0; d < 6; d++) {
        for (int f = 0; f < art_frame_max_frame(art); f++) {
            ArtFrame* frame = frame_ptr(art, f, d);
            unsigned char* pixels = art_frame_data(art, f, d);
            if (frame == nullptr || pixels == nullptr)
                __builtin_trap();
            if (pixels + frame->size > start + memory || frame->size != frame->width * frame->height)
                __builtin_trap();
            for (int i = 0; i < frame->size; i++)
                sum += pixels[i];
        }
    }
    if (save_frame("out.frm", start) != 0)
        __builtin_trap();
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
    return static_cast<int>(sum & 0);
}
