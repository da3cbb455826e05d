// The effect cache: effects' stored bytes held by tag in the keyed cache and decoded on read.
// Up the layers: sound effects are kept in the world's keyed cache.
#include "game/sound/sfxcache.h"

#include "audio_decoder.h"
#include "game/world/cache.h"
#include "game/base/game_config.h"
#include "game/sound/sfxlist.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"

#include <algorithm>
#include <cstring>

namespace drovane {

namespace {

constexpr int kSfxCacheMinimumBytes = 0x40000;

bool sfxc_initialized = false;
int sfxc_dlevel = 1;
char* sfxc_effect_path = nullptr;
SfxHandle* sfxc_handle_list = nullptr;
Cache* sfxc_pcache = nullptr;

bool sfxc_handle_is_legal(int handle)
{
    if (sfxc_handle_list == nullptr || handle < 0 || handle >= SFXC_HANDLE_COUNT) {
        return false;
    }
    const SfxHandle& h = sfxc_handle_list[handle];
    return h.inUse != 0 && h.position <= h.fullSize && sfxl_tag_is_legal(h.tag);
}

// The decoder's read callback over a handle's stored bytes.
int sfxc_ad_reader(void* data, void* buffer, unsigned int size)
{
    SfxHandle* h = static_cast<SfxHandle*>(data);
    int left = h->cachedSize - h->dataOffset;
    int n = std::min(static_cast<int>(std::min<unsigned int>(size, 0x7FFFFFFF)), std::max(left, 0));
    if (n <= 0) {
        return 0;
    }
    std::memcpy(buffer, h->data + h->dataOffset, static_cast<size_t>(n));
    h->dataOffset += n;
    return n;
}

void sfxc_close_decoder(SfxHandle* h)
{
    if (h->decoder != nullptr) {
        AudioDecoder_Close(h->decoder);
        h->decoder = nullptr;
    }
}

// Brings the handle's decoder to a place (even: samples come whole): onward from where it stands, or afresh
// from the start when the place lies behind it. False when no decoder can be made.
bool sfxc_decoder_seek(SfxHandle* h, int target)
{
    if (h->decoder == nullptr || h->decodedPosition > target) {
        sfxc_close_decoder(h);
        h->dataOffset = 0;
        int channels = 0;
        int rate = 0;
        int samples = 0;
        h->decoder = Create_AudioDecoder(sfxc_ad_reader, h, &channels, &rate, &samples);
        if (h->decoder == nullptr) {
            return false;
        }
        h->decodedPosition = 0;
    }
    unsigned char scratch[4096];
    while (h->decodedPosition < target) {
        size_t want = std::min<size_t>(sizeof(scratch), static_cast<size_t>(target - h->decodedPosition));
        size_t got = AudioDecoder_Read(h->decoder, scratch, want);
        h->decodedPosition += static_cast<int>(got);
        if (got < (want & ~static_cast<size_t>(1))) {
            // A damaged effect decodes short of the size its header gives (whole samples: an odd byte stays).
            sfxc_close_decoder(h);
            return false;
        }
        if (got < want) {
            break;
        }
    }
    return true;
}

} // namespace

int sfxc_init(int maximumBytes, const char* dir)
{
    int level = 1;
    if (!config_get_value(&game_config, "sound", "debug_sfxc", &level)) {
        level = 1;
    }
    sfxc_dlevel = level;

    if (maximumBytes <= kSfxCacheMinimumBytes) {
        return -1;
    }

    sfxc_effect_path = mem_strdup(dir != nullptr ? dir : "");
    if (sfxc_effect_path == nullptr) {
        return -1;
    }
    if (sfxl_init(sfxc_effect_path, 1, sfxc_dlevel) != 0) {
        mem_free(sfxc_effect_path);
        sfxc_effect_path = nullptr;
        return -1;
    }
    sfxc_handle_list = static_cast<SfxHandle*>(mem_malloc(sizeof(SfxHandle) * SFXC_HANDLE_COUNT));
    if (sfxc_handle_list == nullptr) {
        sfxl_exit();
        mem_free(sfxc_effect_path);
        sfxc_effect_path = nullptr;
        return -1;
    }
    std::memset(sfxc_handle_list, 0, sizeof(SfxHandle) * SFXC_HANDLE_COUNT);
    sfxc_pcache = static_cast<Cache*>(mem_malloc(sizeof(Cache)));
    if (sfxc_pcache == nullptr
        || !cache_init(sfxc_pcache, sfxc_effect_size, sfxc_effect_load, sfxc_effect_free, maximumBytes)) {
        if (sfxc_pcache != nullptr) {
            mem_free(sfxc_pcache);
            sfxc_pcache = nullptr;
        }
        sfxc_handle_list_destroy();
        sfxl_exit();
        mem_free(sfxc_effect_path);
        sfxc_effect_path = nullptr;
        return -1;
    }
    sfxc_initialized = true;
    return 0;
}

void sfxc_exit()
{
    if (!sfxc_initialized) {
        return;
    }
    sfxc_handle_list_destroy();
    cache_exit(sfxc_pcache);
    mem_free(sfxc_pcache);
    sfxc_pcache = nullptr;
    sfxl_exit();
    mem_free(sfxc_effect_path);
    sfxc_effect_path = nullptr;
    sfxc_initialized = false;
}

bool sfxc_is_initialized()
{
    return sfxc_initialized;
}

void sfxc_flush()
{
    if (sfxc_initialized) {
        cache_flush(sfxc_pcache);
    }
}

void sfxc_handle_list_destroy()
{
    if (sfxc_handle_list == nullptr) {
        return;
    }
    for (int i = 0; i < SFXC_HANDLE_COUNT; i++) {
        SfxHandle* h = &sfxc_handle_list[i];
        sfxc_close_decoder(h);
        // A handle still open holds its effect locked; let the cache drop it.
        if (h->inUse && sfxc_pcache != nullptr) {
            cache_unlock(sfxc_pcache, h->entry);
        }
    }
    mem_free(sfxc_handle_list);
    sfxc_handle_list = nullptr;
}

int sfxc_effect_size(int tag, int* bytes)
{
    int size = 0;
    if (sfxl_size_cached(tag, &size) != 0) {
        return -1;
    }
    *bytes = size;
    return 0;
}

int sfxc_effect_load(int tag, int* bytes, unsigned char* block)
{
    if (!sfxl_tag_is_legal(tag)) {
        return -1;
    }
    int size = 0;
    sfxl_size_cached(tag, &size);
    char* name = nullptr;
    if (sfxl_name(tag, &name) != 0) {
        return -1;
    }
    int rc = db_read_to_buf(name, block, static_cast<size_t>(size));
    mem_free(name);
    if (rc != 0) {
        return -1;
    }
    *bytes = size;
    return 0;
}

void sfxc_effect_free(void* block)
{
    mem_free(block);
}

int sfxc_cached_open(const char* name, int /*flags*/)
{
    if (!sfxc_initialized || name == nullptr) {
        return -1;
    }
    char* copy = mem_strdup(name);
    if (copy == nullptr) {
        return -1;
    }
    int tag = 0;
    int rc = sfxl_name_to_tag(copy, &tag);
    mem_free(copy);
    if (rc != 0) {
        return -1;
    }
    void* data = nullptr;
    CacheEntry* entry = nullptr;
    if (!cache_lock(sfxc_pcache, tag, &data, &entry)) {
        return -1;
    }
    int handle = 0;
    while (handle < SFXC_HANDLE_COUNT && sfxc_handle_list[handle].inUse) {
        handle++;
    }
    if (handle == SFXC_HANDLE_COUNT) {
        cache_unlock(sfxc_pcache, entry);
        return -1;
    }
    SfxHandle* h = &sfxc_handle_list[handle];
    std::memset(h, 0, sizeof(*h));
    h->inUse = 1;
    h->entry = entry;
    h->tag = tag;
    sfxl_size_full(tag, &h->fullSize);
    sfxl_size_cached(tag, &h->cachedSize);
    h->data = static_cast<unsigned char*>(data);
    return handle;
}

int sfxc_cached_close(int handle)
{
    if (!sfxc_handle_is_legal(handle)) {
        return -1;
    }
    SfxHandle* h = &sfxc_handle_list[handle];
    if (!cache_unlock(sfxc_pcache, h->entry)) {
        return -1;
    }
    sfxc_close_decoder(h);
    std::memset(h, 0, sizeof(*h));
    return 0;
}

int sfxc_cached_read(int handle, void* buffer, unsigned int count)
{
    if (!sfxc_handle_is_legal(handle)) {
        return -1;
    }
    SfxHandle* h = &sfxc_handle_list[handle];
    if (count == 0 || h->position >= h->fullSize) {
        return 0;
    }
    int want = static_cast<int>(std::min<unsigned int>(count, static_cast<unsigned int>(h->fullSize - h->position)));
    if (!sfxc_decoder_seek(h, h->position & ~1)) {
        return -1;
    }
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int done = 0;
    if ((h->position & 1) != 0) {
        // An odd place stands on the second byte of a sample, which the decoder only yields whole.
        unsigned char sample[2];
        size_t got = AudioDecoder_Read(h->decoder, sample, sizeof(sample));
        h->decodedPosition += static_cast<int>(got);
        if (got < sizeof(sample)) {
            sfxc_close_decoder(h);
            return -1;
        }
        out[0] = sample[1];
        done = 1;
    }
    size_t got = AudioDecoder_Read(h->decoder, out + done, static_cast<size_t>(want - done));
    h->decodedPosition += static_cast<int>(got);
    if (got < (static_cast<size_t>(want - done) & ~static_cast<size_t>(1))) {
        // Short of what the header promised: the effect is damaged, and its load fails so others are tried. The
        // decoder goes: asked again it would take up the bits after the damage as samples of a later place.
        sfxc_close_decoder(h);
        return -1;
    }
    h->position += done + static_cast<int>(got);
    return done + static_cast<int>(got);
}

int sfxc_cached_write(int /*handle*/, const void* /*buffer*/, unsigned int /*count*/)
{
    return -1;
}

long sfxc_cached_seek(int handle, long offset, int whence)
{
    if (!sfxc_handle_is_legal(handle)) {
        return -1;
    }
    SfxHandle* h = &sfxc_handle_list[handle];
    long base;
    switch (whence) {
    case 1:
        base = h->position;
        break;
    case 2:
        base = h->fullSize;
        break;
    default:
        base = 0;
        break;
    }
    if (offset < 0) {
        // Compared without negating the offset: the most negative long has no positive counterpart.
        if (offset < -base) {
            return -1;
        }
        h->position = static_cast<int>(base + offset);
    } else if (whence != 2) {
        // Forward by at most what is left from the current position.
        h->position = static_cast<int>(base + std::min<long>(offset, h->fullSize - h->position));
    } else {
        // From the end: never past it, where the handle could no longer even be closed.
        h->position = h->fullSize;
    }
    return h->position;
}

long sfxc_cached_tell(int handle)
{
    if (!sfxc_handle_is_legal(handle)) {
        return -1;
    }
    return sfxc_handle_list[handle].position;
}

long sfxc_cached_file_size(int handle)
{
    if (!sfxc_handle_is_legal(handle)) {
        return 0;
    }
    return sfxc_handle_list[handle].fullSize;
}

} // namespace drovane
