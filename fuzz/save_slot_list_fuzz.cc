// The load screen's scan of a slot: the input is one slot's "SAVE.DAT", and the screen opens on it over the
// sample game (started once), reads every slot's header, draws the selected one's picture and information,
// and is left with Escape. The first byte picks the slot and where the file lies: in the slot, in the copy a
// stopped save moved aside (".OLD"), or in a half-written new one (".NEW"). The scan never changes a slot it
// reads and never loads a game. The target reads the header itself: a slot holding the whole header (through its
// thumbnail and 128 zero bytes), the signature's 18 bytes, a map name ended in its field and plain, an elevation
// of 0-2 and a game time from 0 is valid, with every field as stored, its picture drawn as stored and the date
// line as the header gives it; any other file in place is unreadable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/shell/game.h"
#include "game/shell/loadsave.h"
#include "game/sound/gsound.h"
#include "game/world/map.h"
#include "platform.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/sample_copy.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

namespace fs = std::filesystem;

ScratchDir* data_dir = nullptr;
InputDriver* input = nullptr;
bool started = false;
MessageList messages;

constexpr size_t kWhole = 30051;
constexpr int kPictureX = 366;
constexpr int kPictureY = 58;
constexpr int kDateX = 397;

int16_t be16(const uint8_t* p) { return static_cast<int16_t>(p[0] << 8 | p[1]); }
int32_t be32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
                                | static_cast<uint32_t>(p[2]) << 8 | p[3]);
}

// Whether the header of a file in place makes a valid slot.
bool valid_header(const std::vector<uint8_t>& file)
{
    static const char kSignature[18] = "DROVANE SAVE FILE";
    if (file.size() < kWhole || std::memcmp(file.data(), kSignature, sizeof(kSignature)) != 0) {
        return false;
    }
    const char* map = reinterpret_cast<const char*>(file.data() + 115);
    const void* end = std::memchr(map, '\0', 16);
    int elevation = be16(file.data() + 111);
    return end != nullptr && map[0] != '\0' && map[0] != '@' && std::strpbrk(map, "\\/:") == nullptr
        && std::strcmp(map, ".") != 0 && std::strcmp(map, "..") != 0 && elevation >= 0 && elevation <= 2
        && be32(file.data() + 107) >= 0;
}

// The stored fields as the slot's record must hold them: texts with their terminators past the stored bytes.
bool same_header(const SaveSlotHeader& h, const std::vector<uint8_t>& file)
{
    const uint8_t* p = file.data();
    char name[LS_NAME_SIZE + 1] = {};
    std::memcpy(name, p + 29, LS_NAME_SIZE);
    char description[LS_DESCRIPTION_SIZE];
    std::memcpy(description, p + 61, LS_DESCRIPTION_SIZE);
    description[LS_DESCRIPTION_SIZE - 1] = '\0';
    return std::memcmp(h.signature, p, 24) == 0 && h.versionMinor == be16(p + 24) && h.versionMajor == be16(p + 26)
        && static_cast<uint8_t>(h.versionRelease) == p[28] && std::memcmp(h.characterName, name, sizeof(name)) == 0
        && std::memcmp(h.description, description, sizeof(description)) == 0 && h.realDay == be16(p + 91)
        && h.realMonth == be16(p + 93) && h.realYear == be16(p + 95) && h.realTime == be32(p + 97)
        && h.gameMonth == be16(p + 101) && h.gameDay == be16(p + 103) && h.gameYear == be16(p + 105)
        && h.gameTime == be32(p + 107) && h.elevation == be16(p + 111) && h.map == be16(p + 113)
        && std::memcmp(h.mapName, p + 115, 16) == 0;
}

// The information box's date line: day, month name (a month out of range shows the first), year, and the time
// of day as hours x 100 + minutes.
std::string date_line(const std::vector<uint8_t>& file)
{
    const uint8_t* p = file.data();
    int month = be16(p + 101);
    if (month < 1 || month > 12) {
        month = 1;
    }
    MessageListItem item;
    const char* name = getmsg(&messages, &item, 116 + month);
    int minutes = be32(p + 107) % 864000 / 600;
    char line[80];
    std::snprintf(line, sizeof(line), "%.2d %s %.4d   %.4d", be16(p + 103), name, be16(p + 105),
                  minutes / 60 * 100 + minutes % 60);
    return line;
}

// The open screen shows the slot's picture as stored, and its date line in the colour 0x3E0 exactly where the
// line's own drawing puts ink, in the band between the name above and the map below.
void check_screen(const std::vector<uint8_t>& file)
{
    int window = win_get_top_win(100, 100);
    const unsigned char* buffer = win_get_buf(window);
    if (buffer == nullptr || win_width(window) != 640) {
        __builtin_trap();
    }
    for (int y = 0; y < LS_THUMB_HEIGHT; y++) {
        if (std::memcmp(buffer + (kPictureY + y) * 640 + kPictureX, file.data() + LS_THUMB_OFFSET + y * LS_THUMB_WIDTH,
                        LS_THUMB_WIDTH) != 0) {
            __builtin_trap();
        }
    }
    int h = text_height();
    std::vector<unsigned char> ink(static_cast<size_t>(h) * 640, 0);
    text_to_buf(ink.data() + kDateX, date_line(file).c_str(), 640 - kDateX, 640, 1);
    unsigned char green = colorTable[0x3E0];
    for (int y = 0; y < h; y++) {
        for (int x = kDateX; x < 640; x++) {
            if ((buffer[(256 + h + y) * 640 + x] == green) != (ink[y * 640 + x] != 0)) {
                __builtin_trap();
            }
        }
    }
}

void start()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    win_set_system_error_box([](const char* text) { std::fprintf(stderr, "error box: %s\n", text); });
    data_dir = new ScratchDir();
    ScopedCwd cwd(data_dir->path());
    input = new InputDriver();
    platform_set_exit([](int) {});
    static char arg0[] = "drovane";
    static char* argv[] = {arg0, nullptr};
    // Fades at start-up wait on the clock.
    input->set_tick_step(1);
    if (!sample_copy(data_dir->path()) || game_init("DROVANE", false, 0, 0, 1, argv) != 0) {
        std::fprintf(stderr, "the sample game did not start\n");
        return;
    }
    input->set_tick_step(0);
    gsound_background_disable();
    char name[] = "S13ENT.MAP";
    started = map_load(name) == 0;
    if (!started) {
        std::fprintf(stderr, "the sample map did not load\n");
    }
    char path[64];
    std::snprintf(path, sizeof(path), "%sLSGAME.MSG", msg_path);
    if (!message_init(&messages) || !message_load(&messages, path)) {
        std::fprintf(stderr, "the load screen's messages did not load\n");
        started = false;
    }
}

// Puts the slot's file in place as the game's own saves do, by a rename the database notes, so that it knows the
// file is there; without the save helper's sync, which only guards against a crash.
bool write_slot(const std::string& path, const std::vector<uint8_t>& file)
{
    return write_file(path + ".tmp", file) && db_save_move((path + ".tmp").c_str(), path.c_str()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!started || size == 0) {
        return 0;
    }
    ScopedCwd cwd(data_dir->path());
    int slot = data[0] % LS_SLOT_COUNT;
    static const char* const kPlaces[] = {"", ".OLD", ".NEW"};
    const char* place = kPlaces[data[0] / LS_SLOT_COUNT % 3];
    char dir[64];
    std::snprintf(dir, sizeof(dir), "data/SAVEGAME/SLOT%.2d", slot + 1);
    std::vector<uint8_t> file(data + 1, data + size);
    fs::remove_all("data/SAVEGAME");
    fs::create_directories(std::string(dir) + place);
    if (!write_slot(std::string(dir) + place + "/SAVE.DAT", file)) {
        __builtin_trap();
    }
    // A slot moved aside is put back; a half-written one is removed; a slot in place stays as it was.
    bool kept = place[0] != '.' || place[1] == 'O';
    bool valid = kept && valid_header(file);
    slot_cursor = slot;
    int result;
    bool checked = false;
    {
        InputScript steps(*input);
        if (valid) {
            steps.then([&] {
                check_screen(file);
                checked = true;
            });
        }
        result = LoadGame(1);
    }
    if (result != 0 || checked != valid) {
        __builtin_trap();
    }
    int expected = !kept ? SLOT_EMPTY : valid ? SLOT_VALID : SLOT_UNREADABLE;
    if (LSstatus[slot] != expected || (valid && !same_header(LSData[slot], file))) {
        __builtin_trap();
    }
    for (int other = 0; other < LS_SLOT_COUNT; other++) {
        if (other != slot && LSstatus[other] != SLOT_EMPTY) {
            __builtin_trap();
        }
    }
    std::string path = std::string(dir) + "/SAVE.DAT";
    if ((kept ? read_file(path) != file : fs::exists(path)) || fs::exists(std::string(dir) + ".NEW")
        || fs::exists(std::string(dir) + ".OLD")) {
        __builtin_trap();
    }
    game_user_wants_to_quit = 0;
    return 0;
}
