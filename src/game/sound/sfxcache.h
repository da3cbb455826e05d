// The effect cache: stored bytes of effects kept in a keyed cache, read by the mixer through four handles.
#pragma once

namespace drovane {

struct CacheEntry;
struct AudioDecoder;

constexpr int SFXC_HANDLE_COUNT = 4;

struct SfxHandle {
    unsigned char inUse;
    CacheEntry* entry;
    int tag;
    int fullSize;
    int cachedSize;
    int position;   // decoded bytes delivered
    int dataOffset; // read offset into the stored bytes while decoding
    unsigned char* data;
    // The decoder kept between reads, standing at decodedPosition, so that reading on costs no re-decode.
    AudioDecoder* decoder;
    int decodedPosition;
};

// 0, or -1 when the size is 256 KB or less or the list, handles or cache cannot be made.
int sfxc_init(int maximumBytes, const char* dir);
void sfxc_exit();
bool sfxc_is_initialized();
void sfxc_flush();
void sfxc_handle_list_destroy();

int sfxc_effect_size(int tag, int* bytes);
int sfxc_effect_load(int tag, int* bytes, unsigned char* block);
void sfxc_effect_free(void* block);

// The mixer's file callbacks over cached effects.
int sfxc_cached_open(const char* name, int flags);
int sfxc_cached_close(int handle);
int sfxc_cached_read(int handle, void* buffer, unsigned int count);
int sfxc_cached_write(int handle, const void* buffer, unsigned int count);
long sfxc_cached_seek(int handle, long offset, int whence);
long sfxc_cached_tell(int handle);
long sfxc_cached_file_size(int handle);

} // namespace drovane
