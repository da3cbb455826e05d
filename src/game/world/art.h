// Art: art identifiers (FIDs), the eleven art types and their list files, critter aliases, head fidgets,
// file names of FIDs, the art cache, frame files and the accessors that walk to a frame.
#pragma once

#include <cstdint>

#include "game/world/cache.h"
#include "plib/db/db.h"

namespace drovane {

enum ArtType {
    OBJ_TYPE_ITEM = 0,
    OBJ_TYPE_CRITTER = 1,
    OBJ_TYPE_SCENERY = 2,
    OBJ_TYPE_WALL = 3,
    OBJ_TYPE_TILE = 4,
    OBJ_TYPE_MISC = 5,
    OBJ_TYPE_INTERFACE = 6,
    OBJ_TYPE_INVENTORY = 7,
    OBJ_TYPE_HEAD = 8,
    OBJ_TYPE_BACKGROUND = 9,
    OBJ_TYPE_SKILLDEX = 10,
    OBJ_TYPE_COUNT = 11,
};

// One list name: at most 12 characters and a terminating zero.
constexpr int ART_NAME_SLOT = 13;

struct ArtListDescription {
    int flags; // bit 0: type disabled
    char name[16];
    char* fileNames; // consecutive 13-byte slots
    int fileNamesLength;
};

extern ArtListDescription art_list_descriptions[OBJ_TYPE_COUNT];
// The art cache, keyed by FID.
extern Cache art_cache;
// Critter indices of "hmjmps" and "hfjmps"; art_shelm_guy_num is the player's current base art
// (written by the prototype module when the player's gender is known).
extern int art_shelm_person_nums[2];
extern int art_shelm_guy_num;
extern int art_mapper_blank_tile;

// FID fields.
inline int fid_index(int fid) { return fid & 0xFFF; }
inline int fid_weapon_code(int fid) { return (fid >> 12) & 0xF; }
inline int fid_anim_code(int fid) { return (fid >> 16) & 0xFF; }
inline int fid_type(int fid) { return (fid >> 24) & 0xF; }
inline int fid_direction(int fid) { return (fid >> 28) & 0x7; }

int art_init();
void art_reset();
void art_exit();
// Reads a list file: names in 13-byte slots (null when the file is empty). 0, or -1.
int art_read_lst(const char* path, char** names, int* count);
const char* art_dir(int type);
int art_get_disable(int type);
void art_toggle_disable(int type);
int art_total(int type);
int art_get_base_name(int type, int index, char* buffer);
int art_get_code(int anim_code, int weapon_code, char* first, char* second);
// The file path in a shared buffer valid until the next name or existence call; null when the FID has none.
char* art_get_name(int fid);
int art_id(int type, int index, int anim_code, int weapon_code, int direction);
int art_exists(int fid);
int art_fid_valid(int fid);
int art_alias_num(int index);
int art_alias_fid(int fid);
int art_head_fidgets(int fid);

// --- Frame files ---

struct Art {
    int32_t version;
    int16_t framesPerSecond;
    int16_t actionFrame;
    int16_t frameCount; // frames per direction
    int16_t xOffsets[6];
    int16_t yOffsets[6];
    int32_t dataOffsets[6];
    int32_t padding[6];
    int32_t dataSize;
};

struct ArtFrame {
    int16_t width;
    int16_t height;
    int32_t size; // pixel count
    int16_t x;
    int16_t y;
};

// Bytes of the header in memory and on disk, and of a frame record before its pixels.
constexpr int ART_HEADER_SIZE = 88;
constexpr int ART_FILE_HEADER_SIZE = 62;
constexpr int ART_FRAME_HEADER_SIZE = 12;
static_assert(sizeof(Art) == ART_HEADER_SIZE);
static_assert(sizeof(ArtFrame) == ART_FRAME_HEADER_SIZE);

// The memory an Art of this header takes (the cache entry's size); -1 for a header that cannot be valid.
int art_memory_size(const Art* art);

int art_readFrameData(Art* art, DB_FILE* stream);
// 0; -2 open failure; -3 bad header; -5 a frame cannot be read or does not fit. The buffer holds `size` bytes.
int load_frame_into(const char* path, unsigned char* buffer, int size);
int load_frame_into(const char* path, unsigned char* buffer);
// A new Art from mem_malloc, or null.
Art* load_frame(const char* path);
int save_frame(const char* path, unsigned char* data);
int art_data_size(int fid, int* size);
int art_data_load(int fid, int* size, unsigned char* buffer);
void art_data_free(void* data);

Art* art_ptr_lock(int fid, CacheEntry** handle);
unsigned char* art_ptr_lock_data(int fid, int frame, int direction, CacheEntry** handle);
unsigned char* art_lock(int fid, CacheEntry** handle, int* width, int* height);
int art_ptr_unlock(CacheEntry* handle);
int art_flush();
int art_discard(int fid);

int art_frame_fps(Art* art);
int art_frame_action_frame(Art* art);
int art_frame_max_frame(Art* art);
int art_frame_width(Art* art, int frame, int direction);
int art_frame_length(Art* art, int frame, int direction);
int art_frame_width_length(Art* art, int frame, int direction, int* width, int* height);
int art_frame_hot(Art* art, int frame, int direction, int* x, int* y);
int art_frame_offset(Art* art, int direction, int* x, int* y);
unsigned char* art_frame_data(Art* art, int frame, int direction);
ArtFrame* frame_ptr(Art* art, int frame, int direction);

int scale_art(int fid, unsigned char* dest, int width, int height, int pitch);

} // namespace drovane
