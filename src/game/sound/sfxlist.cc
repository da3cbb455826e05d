// The effect list: names, sizes and tags of the effect files, built once at start-up.
#include "game/sound/sfxlist.h"

#include "audio_decoder.h"
#include "compat.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace drovane {

namespace {

// Builds one sorted table of the effect files in a directory and answers lookups between names,
// tags and sizes from it. sfxl_init lists the files, copies their names, measures them and sorts
// the table. A tag then stands for a position in that order, so tags hold until the next init or
// exit. The table, the directory text and the file count are shared by the functions here and are
// released together when a step of the build fails.
constexpr int kSfxListMaxEntries = 10000;

char* sfxl_effect_path = nullptr;
int sfxl_effect_path_len = 0;
int sfxl_dlevel = 0;
int sfxl_mode = 0;
SfxListEntry* sfxl_list = nullptr;
int sfxl_files_total = 0;
bool sfxl_initialized = false;

// A name may still be null when the build stopped half-way, so names are tested one by one. The
// count goes back to 0 with the list, so a second call finds nothing to free.
void sfxl_destroy_list()
{
    if (sfxl_list != nullptr) {
        for (int i = 0; i < sfxl_files_total; i++) {
            if (sfxl_list[i].name != nullptr) {
                mem_free(sfxl_list[i].name);
            }
        }
        mem_free(sfxl_list);
        sfxl_list = nullptr;
    }
    sfxl_files_total = 0;
}

void sfxl_free_all()
{
    sfxl_destroy_list();
    if (sfxl_effect_path != nullptr) {
        mem_free(sfxl_effect_path);
        sfxl_effect_path = nullptr;
    }
    sfxl_effect_path_len = 0;
}

// Sizes of one entry; false when the file is missing, empty or not a readable compressed stream.
bool sfxl_get_sizes(SfxListEntry* entry)
{
    // A std::string, so no listed name can overrun the path.
    std::string path = std::string(sfxl_effect_path) + entry->name;
    dir_entry_s de;
    if (db_dir_entry(path.c_str(), &de) != 0 || de.length <= 0) {
        return false;
    }
    entry->cachedSize = de.length;
    // Raw effects are delivered as stored, so both sizes are equal and the file need not be
    // opened.
    if (sfxl_mode == 0) {
        entry->fullSize = de.length;
        return true;
    }
    DB_FILE* stream = db_fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        return false;
    }
    int channels = 0;
    int rate = 0;
    int samples = 0;
    AudioDecoder* decoder = Create_AudioDecoder(sfxl_ad_reader, stream, &channels, &rate, &samples);
    // A damaged header may claim far more samples than the file holds: the size stops at what it can hold, so
    // that no load or read decodes silence for minutes.
    long long most = decoder != nullptr ? AudioDecoder_MaxSamples(decoder, de.length) : 0;
    // A sample counts as two bytes: a header claiming 1000 samples in a file that can hold 800
    // gives 1600.
    entry->fullSize = static_cast<int>(std::min<long long>(samples, most) * 2);
    AudioDecoder_Close(decoder);
    db_fclose(stream);
    return true;
}

} // namespace

int sfxl_init(const char* dir, int mode, int debugLevel)
{
    sfxl_mode = mode;
    sfxl_dlevel = debugLevel;
    // A repeated init drops the old table first; otherwise its names, list and path would leak
    // when the pointers are overwritten.
    if (sfxl_initialized) {
        sfxl_exit();
    }
    sfxl_effect_path = mem_strdup(dir != nullptr ? dir : "");
    if (sfxl_effect_path == nullptr) {
        return 1;
    }
    sfxl_effect_path_len = static_cast<int>(std::strlen(sfxl_effect_path));
    if (mode != 0 && mode != 1) {
        sfxl_free_all();
        return 1;
    }

    std::string pattern = std::string(sfxl_effect_path) + (mode == 1 ? "*.ACM" : "*.SND");
    char** names = nullptr;
    int count = db_get_file_list(pattern.c_str(), &names, nullptr, 0);
    // No files at all counts as failure, just like more than the limit.
    if (count <= 0 || count > kSfxListMaxEntries) {
        if (count > 0) {
            db_free_file_list(&names, nullptr);
        }
        sfxl_free_all();
        return 1;
    }

    sfxl_list = static_cast<SfxListEntry*>(mem_malloc(sizeof(SfxListEntry) * static_cast<size_t>(count)));
    if (sfxl_list == nullptr) {
        db_free_file_list(&names, nullptr);
        sfxl_free_all();
        return 1;
    }
    // Zeroed names let sfxl_destroy_list run over the whole count even if a copy below fails
    // part-way.
    std::memset(sfxl_list, 0, sizeof(SfxListEntry) * static_cast<size_t>(count));
    sfxl_files_total = count;
    for (int i = 0; i < count; i++) {
        sfxl_list[i].name = mem_strdup(names[i]);
        if (sfxl_list[i].name == nullptr) {
            db_free_file_list(&names, nullptr);
            sfxl_free_all();
            return 1;
        }
    }
    db_free_file_list(&names, nullptr);

    // One unreadable file fails the whole list; it is not skipped.
    for (int i = 0; i < count; i++) {
        if (!sfxl_get_sizes(&sfxl_list[i])) {
            sfxl_free_all();
            return 1;
        }
    }

    // Sorting must use the comparison that the search in sfxl_name_to_tag uses, and must come
    // before any tag is given out, since tags are positions.
    if (count > 1) {
        std::qsort(sfxl_list, static_cast<size_t>(count), sizeof(SfxListEntry), sfxl_compare_by_name);
    }
    sfxl_initialized = true;
    return 0;
}

void sfxl_exit()
{
    sfxl_free_all();
    sfxl_initialized = false;
}

// Legal tags are the even numbers from 2 to twice the file count: with 3 files, 2, 4 and 6.
bool sfxl_tag_is_legal(int tag)
{
    return sfxl_initialized && tag > 0 && (tag & 1) == 0 && tag / 2 <= sfxl_files_total;
}

int sfxl_name_to_tag(const char* name, int* tag)
{
    if (!sfxl_initialized || name == nullptr || tag == nullptr) {
        return 1;
    }
    // The name must begin with the effects directory, letter case aside; the rest is searched in
    // the sorted list.
    if (compat_strnicmp(sfxl_effect_path, name, static_cast<size_t>(sfxl_effect_path_len)) != 0) {
        return 1;
    }
    SfxListEntry key;
    // The comparison reads names alone, so the key's sizes stay unset.
    key.name = const_cast<char*>(name + sfxl_effect_path_len);
    void* found = std::bsearch(&key, sfxl_list, static_cast<size_t>(sfxl_files_total), sizeof(SfxListEntry),
        sfxl_compare_by_name);
    if (found == nullptr) {
        return 1;
    }
    // Index 4 becomes tag 10, and the lookups turn it back with 10 / 2 - 1 = 4.
    int index = static_cast<int>(static_cast<SfxListEntry*>(found) - sfxl_list);
    *tag = 2 * index + 2;
    return 0;
}

int sfxl_name(int tag, char** out)
{
    if (!sfxl_tag_is_legal(tag)) {
        return 2;
    }
    const SfxListEntry& entry = sfxl_list[tag / 2 - 1];
    size_t len = static_cast<size_t>(sfxl_effect_path_len) + std::strlen(entry.name);
    char* text = static_cast<char*>(mem_malloc(len + 1));
    if (text == nullptr) {
        return 1;
    }
    std::memcpy(text, sfxl_effect_path, static_cast<size_t>(sfxl_effect_path_len));
    std::strcpy(text + sfxl_effect_path_len, entry.name);
    *out = text;
    return 0;
}

int sfxl_size_full(int tag, int* bytes)
{
    if (!sfxl_tag_is_legal(tag)) {
        return 2;
    }
    *bytes = sfxl_list[tag / 2 - 1].fullSize;
    return 0;
}

int sfxl_size_cached(int tag, int* bytes)
{
    if (!sfxl_tag_is_legal(tag)) {
        return 2;
    }
    *bytes = sfxl_list[tag / 2 - 1].cachedSize;
    return 0;
}

int sfxl_compare_by_name(const void* a, const void* b)
{
    return compat_stricmp(static_cast<const SfxListEntry*>(a)->name, static_cast<const SfxListEntry*>(b)->name);
}

int sfxl_ad_reader(void* stream, void* buffer, unsigned int size)
{
    // With an element size of 1, the count returned is in bytes.
    return static_cast<int>(db_fread(buffer, 1, size, static_cast<DB_FILE*>(stream)));
}

} // namespace drovane
