// Saving and loading games in ten slots: "SAVE.DAT" with its header and sections, the map copies and the
// automap copy beside it, the slot scan, and the save and load screens.
#pragma once

#include <cstdint>
#include <ctime>

namespace drovane {

struct DB_FILE;

constexpr int LS_SLOT_COUNT = 10;
constexpr int LS_THUMB_WIDTH = 224;
constexpr int LS_THUMB_HEIGHT = 133;
constexpr int LS_THUMB_SIZE = LS_THUMB_WIDTH * LS_THUMB_HEIGHT;
// Offset of the thumbnail and of the first section in "SAVE.DAT".
constexpr int LS_THUMB_OFFSET = 131;
constexpr int LS_HEADER_SIZE = 30051;
constexpr int LS_NAME_SIZE = 32;
constexpr int LS_DESCRIPTION_SIZE = 30;
constexpr int LS_SECTION_COUNT = 27;

// A slot's header as read or written; the name keeps a terminator past its 32 stored characters.
struct SaveSlotHeader {
    char signature[24];
    int16_t versionMinor;
    int16_t versionMajor;
    char versionRelease;
    char characterName[LS_NAME_SIZE + 1];
    char description[LS_DESCRIPTION_SIZE];
    int16_t realDay;
    int16_t realMonth;
    int16_t realYear;
    int32_t realTime;
    int16_t gameMonth;
    int16_t gameDay;
    int16_t gameYear;
    int32_t gameTime;
    int16_t elevation;
    int16_t map;
    char mapName[16];
};

enum SaveSlotStatus { SLOT_EMPTY = 0, SLOT_VALID = 1, SLOT_UNREADABLE = 2 };

extern SaveSlotHeader LSData[LS_SLOT_COUNT];
extern int LSstatus[LS_SLOT_COUNT];
// The selected slot, 0 to 9.
extern int slot_cursor;
// The picture SaveSlot stores (LS_THUMB_SIZE bytes), or null for a black one.
extern unsigned char* ls_save_picture;
// The picture LoadTumbSlot reads into (LS_THUMB_SIZE bytes), or null.
extern unsigned char* ls_slot_picture;

// Writes slot `slot_cursor` with the description in its header; 0 or -1. The new slot is written whole beside
// the old one and takes its place only when complete, so a failure or a stop at any moment keeps the old one.
int SaveSlot();
// Loads a slot; 0 or -1. The slot's header, map list and copies are checked before the game is touched; a
// section that fails later brings the running game back from a copy taken first.
int LoadSlot(int slot);
// Scans the ten slots into LSstatus and LSData (finishing or removing what an interrupted save left); 10.
int GetSlotList();
// Reads the header of an open "SAVE.DAT" into the slot's record and skips the thumbnail; 0 or -1.
int LoadHeader(DB_FILE* stream, int slot);
// Reads the selected slot's picture into ls_slot_picture when its status is valid; 0 or -1.
int LoadTumbSlot(int slot);

// Removes every file dir + "*." + ext of a plain directory under the patch directory; 0 or -1.
int MapDirErase(const char* dir, const char* ext);
// Removes patches + "\\" + directory + file name, where the directory is given with its trailing
// backslash. Only a plain file name directly in "MAPS\\" is accepted: names come from map headers and
// saved games. 0 or -1.
int MapDirEraseFile(const char* dir, const char* file);
// Copies a file of the database to a file of the patch directory through the save helper; 0 or -1.
int copy_file(const char* source, const char* destination);

// Erases the saved maps of an earlier run: every "*.SAV" file in "MAPS" under the patch directory. A
// patch directory that is absolute or climbs out with ".." is refused (nothing erased, -1); else 0.
int KillOldMaps();

// The save and load state at start-up (quick-save memory, slot cursor, working map copies erased) and between
// games (working map copies erased).
void InitLoadSave();
void ResetLoadSave();

// The load screen (mode 0 from the main menu, 1 from the game, 2 quick load): 1 when a game was loaded,
// 0 when none was, -1 on an error.
int LoadGame(int mode);
// The save screen (mode 1 from the game, 2 quick save): 1 when saved, 0 when not, -1 on an error.
int SaveGame(int mode);

// True while a saved game is being loaded.
bool isLoadingGame();

// Test seam: the wall clock the header's real date comes from (null members restore the real one), and a call
// once a load has kept the running game, before it reads the slot (a test may spoil the copy it kept there).
struct LoadSaveTestHooks {
    time_t (*now)();
    void (*kept)();
};
void loadsave_set_test_hooks(const LoadSaveTestHooks* hooks);

} // namespace drovane
