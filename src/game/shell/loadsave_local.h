// What the save and load modules share: the slot directory being written or read, paths under the patch
// directory and the directory work of a save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/shell/loadsave.h"

namespace drovane {

// The patch directory from the configuration, or the relative default "data" (logged) when the key is missing.
const char* ls_patches();
// patches + "\\" + relative, as a host path; false when too long.
bool ls_host_path(char* out, size_t size, const char* relative);
bool ls_dir_exists(const char* relative);
bool ls_file_exists(const char* relative);
// Removes a directory of plain files and the directory itself; 0 when it is gone (or never was), else -1.
int ls_remove_tree(const char* relative);

// The directory (relative to the patch directory, no trailing backslash) that section 3 writes the map copies
// into or reads them from.
extern char ls_dir[260];
// The header of the game being loaded (the map's name, the game time and the player's name).
extern SaveSlotHeader* ls_loading_header;

// Set by LoadSlot when a load failed after it had changed the running game and could not bring it back: the
// game is reset. A load refused before it touched the game, or given back whole, leaves it clear.
extern bool ls_load_lost_game;
// A quick save or quick load went through its screen: the next ones use slot_cursor directly.
extern bool quick_done;

// A map copy's name as a slot may hold it: 1 to 8 name characters, a dot and "SAV" (any case).
bool ls_copy_name_is_plain(const char* name);

// Reads a slot's automap copy whole; false when it is missing or not of the stored length. A length of 0 is
// the empty copy a game without a database stored.
bool ls_read_automap_copy(const char* dir, int32_t stored, std::vector<unsigned char>* bytes);

// Section 1: the player's combat number.
int SaveObjDudeCid(DB_FILE* stream);
int LoadObjDudeCid(DB_FILE* stream);

// Section 3.
int GameMap2Slot(DB_FILE* stream);
int SlotMap2Game(DB_FILE* stream);

// Checks the map list of section 3 against the slot directory: names plain, every copy present, the
// automap copy of the stored length, the header's map among the copies. The reader stands at the section.
struct DbReader;
bool ls_check_map_list(DbReader* reader, const char* dir, const char* map_name);

// The picture of the current game: the middle 640 x 380 of the map view scaled to 224 x 133.
void ls_take_picture(unsigned char* out);

} // namespace drovane
