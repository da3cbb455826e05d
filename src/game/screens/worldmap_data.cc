// World map data: the constant tables, the tables file of the world's content, the travel state with its
// saved-game section, and the rules that reveal sections and make towns and entrances known.
#include "game/screens/worldmap_data.h"

#include <cstring>
#include <memory>

#include "game/rules/perk.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/sound/gsound.h"
#include "game/world/map.h"
#include "plib/db/db_reader.h"
#include "plib/vxw/debug.h"

namespace drovane {

// Holds the world's fixed tables, the loaded world content and the party's travel state as globals
// that the map screens read and write directly. Content goes from the tables file through
// wmap_tables_read, which checks it, into one heap copy that wmap_tables hands out; that pointer
// is null until wmap_tables_load has succeeded. The travel state is set by init_world_map or
// load_world_map and written out by save_world_map. UpdateTownStatus and UpdVisualArea then derive
// known entrances and revealed sections from the global variables and the party's position.
const char WMAP_TABLES_FILE[] = "data\\worldmap.dat";
const char WMAP_TABLES_MAGIC[4] = {'W', 'M', 'A', 'P'};

// Indexed by section row: the number of western columns that UpdVisualArea reveals at once when
// the party is near the sea. A 0 means the row has no such stretch.
const int OceanSeeXTable[WORLD_ROWS] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 3, 4, 5, 5, 5, 5, 8, 11, 12, 14, 14, 17,
    18, 19, 19, 20, 20, 20, 21};

// Column first, then row, the reverse of WorldGrid's index order. Town 0 at {16, 1} matches the
// start position: 825 / 50 = 16 and 75 / 50 = 1.
const int city_location[TOWN_COUNT][2] = {{16, 1}, {25, 1}, {21, 1}, {17, 10}, {22, 3}, {22, 13}, {17, 14},
    {12, 9}, {3, 1}, {24, 25}, {15, 18}, {15, 20}};

const int16_t cityXgvar[TOWN_COUNT] = {67, 70, 68, 71, 69, 72, 73, 74, 78, 76, 75, 77};

// One global variable per entrance slot. Short rows are filled with 0, and that 0 ends the row for
// UpdateTownStatus, so 0 can't serve as a variable number here.
const int16_t ElevXgvar[TOWN_COUNT][TOWN_SLOTS] = {
    {558, 559, 560, 561},
    {562, 563, 564, 565},
    {566, 567, 568},
    {569, 570, 571},
    {572},
    {573, 574, 575},
    {576, 577, 578, 579, 580, 581},
    {582, 583, 584, 585, 586},
    {587, 588, 589, 590, 591},
    {592, 593},
    {594, 595, 596, 597, 598},
    {599, 600},
};

const int16_t BttnYtab[TOWN_COUNT] = {61, 88, 115, 143, 171, 200, 228, 256, 283, 310, 338, 367};

const int16_t xlate_town_table[MAP_INDEX_COUNT] = {1, 1, 1, 5, 5, 5, 0, 1, 1, 5, 3, 3, 3, 7, 7, 7, 2, 11, 11, 1,
    1, 1, 1, 1, 4, 2, 2, 9, 10, 10, 8, 8, 8, 11, 11, 0, 6, 6, 6, 6, 6, 6, 9, 9, 10, 10, 10, 11, 8, 1, 1, 1, 1, 1,
    1, 7, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};

int world_xpos = 825;
int world_ypos = 75;
int old_world_xpos = 825;
int old_world_ypos = 75;
int target_xpos = 825;
int target_ypos = 75;
uint8_t WorldGrid[WORLD_GRID_ROWS][WORLD_GRID_STRIDE];
uint8_t TwnSelKnwFlag[TOWN_ROWS][TOWN_SLOTS];
// One bit per town, bit n for town n. The start value 1 means that only town 0 is found.
int first_visit_flag = 1;
int encounter_specials = 0;
int our_town = 0;
int our_section = 1;
int wmap_day = 0;
int wmap_mile = 0;
int time_adder = 0;
bool world_map_window_created = false;

namespace {

// The town map window the hot spot buttons live in, and their size and offset from the hot spot.
constexpr int TOWN_WINDOW_WIDTH = 640;
constexpr int TOWN_WINDOW_HEIGHT = 480;
constexpr int HOT_SPOT_WIDTH = 164;
constexpr int HOT_SPOT_HEIGHT = 25;
constexpr int HOT_SPOT_LEFT = 57;
constexpr int HOT_SPOT_UP = 6;
// Rows hold at most six entrances; the seventh slot only ends the row.
constexpr int HOT_SPOTS_USED = 6;

// Stays null until a file has passed every check, so a non-null pointer means complete, validated
// tables.
std::unique_ptr<WorldTables> tables;

// A 16-byte field copied with its terminator; only the field's own bytes are read.
void read_name(DbReader* r, char* out)
{
    // The buffer must hold WMAP_NAME_SIZE + 1 bytes, because a name that fills all 16 bytes of the
    // field gets its terminator in the 17th.
    std::memset(out, 0, WMAP_NAME_SIZE + 1);
    db_read_bytes(r, out, WMAP_NAME_SIZE);
    out[WMAP_NAME_SIZE] = '\0';
}

// Names become file names under the game's folders, so they must stay plain names: letters, digits, '_',
// '-' and (for maps) a dot that does not lead.
bool plain_name(const char* name, bool dotAllowed)
{
    // Refusing a leading dot also rules out "." and "..", and the character test below leaves no
    // room for path separators.
    if (name[0] == '\0' || name[0] == '.') {
        return false;
    }
    for (const char* p = name; *p != '\0'; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || (dotAllowed && c == '.');
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool bytes_at_most(const uint8_t* bytes, size_t count, int most)
{
    for (size_t i = 0; i < count; i++) {
        if (bytes[i] > most) {
            return false;
        }
    }
    return true;
}

bool hot_spot_row_valid(const TownHotSpot* row)
{
    int count = 0;
    // A zero in either coordinate ends the row, so entries behind it are not checked and must not
    // be used by readers either.
    while (count < TOWN_SLOTS && row[count].x != 0 && row[count].y != 0) {
        const TownHotSpot& spot = row[count];
        // The button's corner lies 57 left of and 6 above the hot spot. With a 164 x 25 button in
        // a 640 x 480 window this admits x from 57 to 533 and y from 6 to 461.
        if (spot.x < HOT_SPOT_LEFT || spot.x - HOT_SPOT_LEFT + HOT_SPOT_WIDTH > TOWN_WINDOW_WIDTH
            || spot.y < HOT_SPOT_UP || spot.y - HOT_SPOT_UP + HOT_SPOT_HEIGHT > TOWN_WINDOW_HEIGHT
            || !plain_name(spot.name, true)) {
            return false;
        }
        count++;
    }
    // The first entrance is loaded directly when a town is entered unfound, so none may be missing.
    return count >= 1 && count <= HOT_SPOTS_USED;
}

int grid_value(int column, int row)
{
    // Takes column before row, while the array is indexed row first.
    return WorldGrid[row][column];
}

} // namespace

const WorldTables* wmap_tables()
{
    return tables.get();
}

int wmap_tables_read(const unsigned char* data, size_t size, WorldTables* out)
{
    // The format has no optional parts, so one exact size, 205678 bytes, is accepted before
    // anything is parsed.
    if (size != WMAP_TABLES_SIZE) {
        return -1;
    }
    std::memset(out, 0, sizeof(*out));
    DbReader reader = db_reader(data, size);
    DbReader* r = &reader;
    char magic[4];
    db_read_bytes(r, magic, sizeof(magic));
    if (r->failed || std::memcmp(magic, WMAP_TABLES_MAGIC, sizeof(magic)) != 0) {
        return -1;
    }
    // The reads below follow the order of the file's blocks and carry no tags or offsets, so
    // moving one shifts everything after it.
    db_read_bytes(r, out->terra, sizeof(out->terra));
    db_read_bytes(r, out->chance, sizeof(out->chance));
    db_read_bytes(r, out->ecount, sizeof(out->ecount));
    db_read_bytes(r, out->walkmask, sizeof(out->walkmask));
    for (auto& row : out->hotspots) {
        for (TownHotSpot& spot : row) {
            db_read_be_int16(r, &spot.x);
            db_read_be_int16(r, &spot.y);
            db_read_be_int16(r, &spot.code);
            read_name(r, spot.name);
        }
    }
    for (auto& name : out->music) {
        read_name(r, name);
    }
    for (auto& name : out->special) {
        read_name(r, name);
    }
    for (auto& row : out->rand) {
        for (auto& name : row) {
            read_name(r, name);
        }
    }
    // Checked once for all the reads above, before any of the values is judged.
    if (r->failed) {
        return -1;
    }

    // Class values may reach 3 (TERRAIN_COUNT - 1 for the terrain) and encounter types 15. A
    // larger byte refuses the whole file instead of being clamped.
    if (!bytes_at_most(&out->terra[0][0], sizeof(out->terra), TERRAIN_COUNT - 1)
        || !bytes_at_most(&out->chance[0][0], sizeof(out->chance), 3)
        || !bytes_at_most(&out->ecount[0][0], sizeof(out->ecount), 15)) {
        return -1;
    }
    for (const auto& row : out->hotspots) {
        if (!hot_spot_row_valid(row)) {
            return -1;
        }
    }
    for (const auto& name : out->music) {
        // Music names may not contain a dot, unlike the map names checked below.
        if (!plain_name(name, false)) {
            return -1;
        }
    }
    for (const auto& name : out->special) {
        if (!plain_name(name, true)) {
            return -1;
        }
    }
    // The drop-down map is drawn until a terrain row gives a name, so every row needs one.
    for (const auto& row : out->rand) {
        bool any = false;
        for (const auto& name : row) {
            if (name[0] != '\0') {
                if (!plain_name(name, true)) {
                    return -1;
                }
                any = true;
            }
        }
        if (!any) {
            return -1;
        }
    }
    return 0;
}

int wmap_tables_load()
{
    // A second call costs nothing once the tables are in. After a failure the pointer is still
    // null, so the next call tries the file again.
    if (tables != nullptr) {
        return 0;
    }
    // Both buffers are around 200 KB, which is why they live on the heap and not on the stack.
    auto bytes = std::make_unique<unsigned char[]>(WMAP_TABLES_SIZE);
    auto read = std::make_unique<WorldTables>();
    DB_FILE* stream = db_fopen(WMAP_TABLES_FILE, "rb");
    if (stream == nullptr) {
        debug_printf("\nWORLD MAP: Can't open %s!\n", WMAP_TABLES_FILE);
        return -1;
    }
    long length = db_filelength(stream);
    // The length is compared before reading, so a file that is too long is refused as well as one
    // that is too short. Either way got becomes 0 and the stream is still closed below.
    size_t got = length == static_cast<long>(WMAP_TABLES_SIZE)
        ? db_fread(bytes.get(), 1, WMAP_TABLES_SIZE, stream)
        : 0;
    db_fclose(stream);
    if (got != WMAP_TABLES_SIZE || wmap_tables_read(bytes.get(), got, read.get()) != 0) {
        debug_printf("\nWORLD MAP: Refused the tables in %s!\n", WMAP_TABLES_FILE);
        return -1;
    }
    // Published only after validation, so a refused file never becomes visible through
    // wmap_tables.
    tables = std::move(read);
    return 0;
}

void wmap_tables_reset()
{
    tables.reset();
}

int init_world_map()
{
    // Clears only travel state; tables that are already loaded are kept across a reset.
    std::memset(WorldGrid, 0, sizeof(WorldGrid));
    std::memset(TwnSelKnwFlag, 0, sizeof(TwnSelKnwFlag));
    TwnSelKnwFlag[0][0] = 1;
    encounter_specials = 0;
    world_xpos = 825;
    world_ypos = 75;
    our_town = 0;
    our_section = 1;
    first_visit_flag = 1;
    world_map_window_created = false;
    return 0;
}

int save_world_map(DB_FILE* stream)
{
    // The layout is 31 * 29 = 899 grid bytes, 15 * 7 = 105 flag bytes and six 32-bit integers,
    // together the 1028 bytes of WORLD_MAP_SAVE_SIZE. The order of the integers must match the
    // indices in load_world_map.
    if (db_fwrite(WorldGrid, sizeof(WorldGrid), 1, stream) != 1
        || db_fwrite(TwnSelKnwFlag, sizeof(TwnSelKnwFlag), 1, stream) != 1) {
        return -1;
    }
    const int values[] = {first_visit_flag, encounter_specials, our_town, our_section, world_xpos, world_ypos};
    for (int value : values) {
        if (db_fwriteInt32(stream, value) == -1) {
            return -1;
        }
    }
    return 0;
}

int load_world_map(DB_FILE* stream)
{
    // Everything is read into locals first, so a short or refused section leaves the current
    // globals untouched.
    uint8_t grid[WORLD_GRID_ROWS][WORLD_GRID_STRIDE];
    uint8_t known[TOWN_ROWS][TOWN_SLOTS];
    if (db_fread(grid, sizeof(grid), 1, stream) != 1 || db_fread(known, sizeof(known), 1, stream) != 1) {
        return -1;
    }
    // found, specials, town, entrance, x, y
    int32_t v[6];
    for (int32_t& value : v) {
        if (db_freadInt32(stream, &value) == -1) {
            return -1;
        }
    }
    // Later screens index tables with these, so nothing is taken in until all of it holds.
    bool valid = bytes_at_most(&grid[0][0], sizeof(grid), 2) && bytes_at_most(&known[0][0], sizeof(known), 1)
        && (v[0] & ~((1 << TOWN_COUNT) - 1)) == 0 && v[2] >= 0 && v[2] < TOWN_COUNT && v[3] >= 0
        && v[3] < TOWN_SLOTS && v[4] >= 0 && v[4] < WORLD_WIDTH && v[5] >= 0 && v[5] < WORLD_HEIGHT;
    if (!valid) {
        debug_printf("\nWORLD MAP: Refused the saved world map state!\n");
        return -1;
    }
    // From here on nothing can fail, so the state is replaced as a whole.
    std::memcpy(WorldGrid, grid, sizeof(WorldGrid));
    std::memcpy(TwnSelKnwFlag, known, sizeof(TwnSelKnwFlag));
    first_visit_flag = v[0];
    encounter_specials = v[1];
    our_town = v[2];
    our_section = v[3];
    world_xpos = v[4];
    world_ypos = v[5];
    return 0;
}

void UpdateTownStatus()
{
    // Town 0 is left out because its flags follow the clock below, not global variables.
    for (int town = 1; town < TOWN_COUNT; town++) {
        for (int slot = 0; slot < TOWN_SLOTS && ElevXgvar[town][slot] != 0; slot++) {
            // Only the low byte counts, so a variable holding 256 reads as unknown. The flag is
            // rewritten on each call and can drop back to 0.
            TwnSelKnwFlag[town][slot] = (game_get_global_var(ElevXgvar[town][slot]) & 0xFF) != 0 ? 1 : 0;
        }
        if (game_get_global_var(cityXgvar[town]) == 1) {
            uint8_t& section = WorldGrid[city_location[town][1]][city_location[town][0]];
            // Raises an unseen section to 1 but leaves a 2 alone, so a visited section does not
            // lose its state.
            if (section == 0) {
                section = 1;
            }
            // Must follow the slot loop, which would otherwise overwrite it with 0 when the first
            // entrance's own variable is not set.
            TwnSelKnwFlag[town][0] = 1;
            first_visit_flag |= 1 << town;
        }
    }

    // Integer division keeps this at 0 while game_time() is below 864000; from 864000 on, the
    // other three entrances of town 0 are known.
    uint8_t home = game_time() / 864000 == 0 ? 0 : 1;
    TwnSelKnwFlag[0][0] = 1;
    TwnSelKnwFlag[0][1] = home;
    TwnSelKnwFlag[0][2] = home;
    TwnSelKnwFlag[0][3] = home;

    // Rows 12 to 14 have no variables of their own. They are derived from the rows of towns 11, 8
    // and 7, so this must run after the loop has refreshed those, and it only sets flags.
    if (game_get_global_var(18) != 0 || TwnSelKnwFlag[11][0] != 0 || TwnSelKnwFlag[11][1] != 0) {
        TwnSelKnwFlag[12][0] = 1;
    }
    bool town8 = false;
    for (int slot = 0; slot <= 4; slot++) {
        town8 = town8 || TwnSelKnwFlag[8][slot] != 0;
    }
    if (game_get_global_var(17) != 0 || town8) {
        TwnSelKnwFlag[13][0] = 1;
    }
    bool town7 = false;
    // Slot 0 is skipped here, unlike for town 8, so finding town 7 alone, which sets just its
    // first entrance, does not open row 14.
    for (int slot = 1; slot <= 4; slot++) {
        town7 = town7 || TwnSelKnwFlag[7][slot] != 0;
    }
    if (town7) {
        TwnSelKnwFlag[14][0] = 1;
    }
}

void UpdVisualArea()
{
    int column = world_xpos / WORLD_SECTION;
    int row = world_ypos / WORLD_SECTION;
    if (column < 0 || column >= WORLD_COLUMNS || row < 0 || row >= WORLD_ROWS) {
        return;
    }
    // Values are 0 for unseen, 1 for seen from nearby and 2 for entered. At (825, 75) section
    // column 16, row 1 becomes 2, and with reach 1 columns 15 to 17 of rows 0 to 2 become at least
    // 1.
    WorldGrid[row][column] = 2;
    int reach = perk_level(45) != 0 ? 2 : 1;
    for (int r = row - reach; r <= row + reach; r++) {
        for (int c = column - reach; c <= column + reach; c++) {
            // The bounds test cuts the square at the world's edge, and sections already at 2 are
            // not lowered.
            if (c >= 0 && c < WORLD_COLUMNS && r >= 0 && r < WORLD_ROWS && grid_value(c, r) != 2) {
                WorldGrid[r][c] = 1;
            }
        }
    }
    // In row 12 the table gives 4, so a party in column 4 or further west sets columns 0 to 3 to
    // 2.
    int sea = OceanSeeXTable[row];
    if (sea > 0 && column <= sea) {
        for (int c = 0; c < sea; c++) {
            WorldGrid[row][c] = 2;
        }
    }
}

int xlate_mapidx_to_town(int map)
{
    // Index 3 gives town 5, for example. Callers must handle the -1 before using the result as a
    // town.
    return map >= 0 && map < MAP_INDEX_COUNT ? xlate_town_table[map] : -1;
}

int PlayCityMapMusic()
{
    // Looks up the current map, so it has to run after that map has been loaded, as LoadTownMap
    // does.
    int index = map_get_index_number();
    if (index == -1) {
        debug_printf("\nMAP: Failed to find map ID for music!");
        return -1;
    }
    // The map list may be longer than the music table; such maps have no town music.
    if (index < 0 || index >= MAP_INDEX_COUNT || tables == nullptr) {
        return -1;
    }
    return gsound_background_play_level_music(tables->music[index], 12);
}

} // namespace drovane
