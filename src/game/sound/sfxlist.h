// The effect list: every effect file of the effects directory, sorted by name, with its sizes, named by tag.
#pragma once

namespace drovane {

struct SfxListEntry {
    char* name;
    int fullSize;   // bytes a reader delivers (decoded for compressed effects)
    int cachedSize; // bytes as stored
};

// mode 1 lists "*.ACM" (compressed), mode 0 "*.SND" (raw). 0, or 1 on any failure.
int sfxl_init(const char* dir, int mode, int debugLevel);
void sfxl_exit();
// 0 with the tag of a name under the effects directory; 1 when not listed.
int sfxl_name_to_tag(const char* name, int* tag);
// 0 with a new text (directory + name, freed with mem_free); 1 when it cannot be made; 2 for an illegal tag.
int sfxl_name(int tag, char** out);
int sfxl_size_full(int tag, int* bytes);
int sfxl_size_cached(int tag, int* bytes);
bool sfxl_tag_is_legal(int tag);
int sfxl_compare_by_name(const void* a, const void* b);
// The decoder's read callback over an open database file.
int sfxl_ad_reader(void* stream, void* buffer, unsigned int size);

} // namespace drovane
