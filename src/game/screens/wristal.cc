// The wrist computer's frame and its status, automaps and archives pages.
#include "game/screens/wristal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/base/game_shared.h"
#include "game/rules/critter.h"
#include "game/screens/automap_db.h"
#include "game/screens/wristal_local.h"
#include "game/scripts/scripts.h"
#include "game/shell/dbox.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/shell/text_object.h"
#include "game/sound/gmovie.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Shows the wrist device as a modal window and runs it until it is closed. wristal() opens it
// through StartWristal, turns input codes into page events, hands them to the page shown by way of
// dispatch, and cleans up in wrx_close. Event 1024 opens a page, small numbers name a listed line,
// and 1025 to 1027 are the bottom line, forward and back. Pages write with wrx_print at the shared
// cursor_line and lay invisible buttons over their lines, so a page must drop the old buttons and
// restore the background before it draws new content.
int wrx_win = -1;
// Pixels of the locked pictures, held under the matching wrxkey. The window's buttons point
// straight at some of them, so they must stay locked while the window exists.
unsigned char* wrxbmp[WRX_ART_COUNT];
int wrx_art_w[WRX_ART_COUNT];
int wrx_art_h[WRX_ART_COUNT];
// The text line wrx_print writes next. Pages set it to place text, and each print moves it down
// until it reaches bottom_line.
int cursor_line = 0;
// Index of the page's last text line, kept for the bottom choices; lists stop above it. It follows
// from the height of the font in use when the device opens.
int bottom_line = 0;
bool proc_bail_flag = false;
// Cleared at each opening and left alone at closing, so wrx_rest_time can be asked after the
// device is gone.
int rest_time = 0;

namespace {

// Interface art numbers in the order of the WRX_ART indices, which also index wrxbmp, wrxkey and
// the two size arrays.
constexpr int wrxgrphs[WRX_ART_COUNT] = {8, 9, 82, 127, 128, 129, 130, 131, 132, 133, 226};
constexpr int kLinesPerPage = 35;
// The text line a data disk page's first line goes to.
constexpr int kDiskFirstLine = 3;
// Bounds the search for a disk's end marker when the text has none.
constexpr int kDiskLineLimit = 500;
constexpr int kMaxHotLines = 20;
constexpr int kIdleMs = 120000;

// Locations with the global variables of their quests, a 0 ending a row early; variable 101 marks a row that
// is listed even before any of its quests begins.
constexpr short sthreads[12][9] = {
    {101, 8, 15, 0},
    {22, 29, 0},
    {7, 14, 0},
    {21, 28, 0},
    {35, 42, 0},
    {49, 56, 0},
    {63, 70, 0},
    {77, 84, 0},
    {91, 98, 0},
    {105, 112, 0},
    {119, 126, 0},
    {133, 140, 0},
};
// The global variable that says each data disk is held.
constexpr short datadisks[18] = {36, 42, 49, 56, 63, 70, 77, 84, 91, 98, 105, 112, 119, 126, 133, 140, 147, 154};

CacheEntry* wrxkey[WRX_ART_COUNT];
MessageList wrxmsg;
bool wrxmsg_loaded = false;
int hot_buttons[kMaxHotLines + 1];
int hot_line_count = 0;
// The button over the bottom line, or -1. It is kept apart from hot_buttons but deleted together
// with them.
int back_button = -1;
// The page that receives events: 0 status, 1 automaps, 2 archives, 3 and up the alarm page.
int crnt_func = 0;
int fontsave = 0;
// Whether background processes were running at opening; they are started again only if they were.
int bk_enable = 0;

// Status page.
bool status_flag = false;
// With status_flag, tells what the status page shows: a disk's text when this is set, one
// location's quests when status_flag is set, the main list when neither is.
bool datadisk_flag = false;
int datadisk = -1;
int view_page = 0;
// Index of the last page, not the number of pages: 2 means three pages.
int diskpages = 0;
int diskcount = 0;
int statcount = 0;
// Row of sthreads behind each listed line, since unlisted locations leave gaps: line event n means
// stat_rows[n - 1]. disk_rows does the same for data disks.
int stat_rows[12];
int disk_rows[18];

// Automaps page.
int amlst_mode = 0;
int amcty_indx = 0;
int am_maps[AUTOMAP_MAPS];
int am_count = 0;
struct AmEntry {
    int map;
    int elevation;
};
// Room for the chosen map and up to five related maps, with all elevations of each.
AmEntry am_elevs[AUTOMAP_ELEVATIONS * 6];
int am_elev_count = 0;

// Archives page.
int movies[11];
int movie_count = 0;

int font_height()
{
    // At least 1, because StartWristal divides the page height by it.
    return std::max(text_height(), 1);
}

unsigned char* page_buf()
{
    return win_get_buf(wrx_win);
}

int line_y(int line)
{
    return WRX_PAGE_Y + line * font_height();
}

void release_art()
{
    // Copes with a half-loaded set, since entries without a key are passed over. Clearing both
    // arrays keeps a later call from unlocking twice.
    for (int i = 0; i < WRX_ART_COUNT; i++) {
        if (wrxkey[i] != nullptr) {
            art_ptr_unlock(wrxkey[i]);
        }
        wrxkey[i] = nullptr;
        wrxbmp[i] = nullptr;
    }
}

// Draws art i (or the part of it given) at (x, y) of the window, clipped to the window.
void draw_art(int i, int sx, int sy, int w, int h, int x, int y, bool transparent)
{
    // A source part that runs outside the picture, or a negative target, draws nothing at all;
    // clipping below covers only the right and bottom edges of the window.
    if (wrx_win == -1 || wrxbmp[i] == nullptr || sx < 0 || sy < 0 || sx + w > wrx_art_w[i] || sy + h > wrx_art_h[i] || x < 0
        || y < 0) {
        return;
    }
    w = std::min(w, WRX_WIDTH - x);
    h = std::min(h, WRX_HEIGHT - y);
    if (w <= 0 || h <= 0) {
        return;
    }
    unsigned char* src = wrxbmp[i] + sy * wrx_art_w[i] + sx;
    unsigned char* dst = page_buf() + y * WRX_WIDTH + x;
    if (transparent) {
        trans_buf_to_buf(src, w, h, wrx_art_w[i], dst, WRX_WIDTH);
    } else {
        buf_to_buf(src, w, h, wrx_art_w[i], dst, WRX_WIDTH);
    }
}

// Puts the frame picture back over a rectangle of the window.
void restore_rect(int x, int y, int w, int h)
{
    // Source and target share coordinates because StartWristal insists that the frame is exactly
    // the window's size.
    draw_art(WRX_ART_FRAME, x, y, w, h, x, y, false);
}

void draw_digit(int digit, int x, int y)
{
    // The digits stand side by side in cells 9 wide and 17 high, so digit 3 starts at column 27.
    draw_art(WRX_ART_DIGITS, 9 * digit, 0, 9, 17, x, y, false);
}

void draw_page()
{
    Rect rect = {WRX_PAGE_X, WRX_PAGE_Y, WRX_PAGE_X + WRX_PAGE_W - 1, WRX_PAGE_Y + WRX_PAGE_H - 1};
    win_draw_rect(wrx_win, &rect);
}

// Prints a line again in another colour and shows it at once, before the caller replaces the page.
// The flags must be those of the first print, or the text lands in another place.
void highlight_line(int line, const char* text, int flags)
{
    if (text != nullptr) {
        cursor_line = line;
        wrx_print(text, flags, colorTable[0x7FEB]);
        draw_page();
    }
}

// ---- status page ----

bool row_is_listed(int k)
{
    // One quest with a value of 1 or more is enough to list the location.
    for (int i = 0; i < 9 && sthreads[k][i] != 0; i++) {
        if (sthreads[k][i] == 101 || game_get_global_var(sthreads[k][i]) >= 1) {
            return true;
        }
    }
    return false;
}

void ListStatLines()
{
    // Disks are counted before anything is printed because the heading is centred only when there
    // is no second column.
    diskcount = 0;
    for (int d = 0; d < 18; d++) {
        if (game_get_global_var(datadisks[d]) != 0) {
            disk_rows[diskcount++] = d;
        }
    }
    cursor_line = 0;
    wrx_print(wrx_message(202), diskcount == 0 ? WRX_UNDERLINE | WRX_CENTRED : WRX_UNDERLINE | WRX_END_LEFT,
              colorTable[0x3E0]);
    statcount = 0;
    for (int k = 0; k < 12; k++) {
        if (row_is_listed(k) && 2 + 2 * statcount < bottom_line) {
            cursor_line = 2 + 2 * statcount;
            wrx_print(wrx_message(700 + 10 * k), 0, colorTable[0x3E0]);
            stat_rows[statcount++] = k;
        }
    }
    if (statcount == 0) {
        cursor_line = 2;
        wrx_print(wrx_message(203), 0, colorTable[0x3E0]);
    }
}

void ListDataDiskTitles()
{
    for (int i = 0; i < diskcount; i++) {
        cursor_line = 2 + 2 * i;
        wrx_print(wrx_message(400 + disk_rows[i]), WRX_RIGHT_COLUMN, colorTable[0x3E0]);
    }
    if (diskcount > 0) {
        cursor_line = 0;
        wrx_print(wrx_message(211), WRX_UNDERLINE | WRX_END_RIGHT, colorTable[0x3E0]);
    }
}

// Returns the status page to its main list from any of its views. ListStatLines must run before
// ListDataDiskTitles, which uses the disk rows it collects.
void open_status()
{
    wrx_delete_hot_lines();
    wrx_restore_page();
    status_flag = false;
    datadisk_flag = false;
    datadisk = -1;
    view_page = 0;
    ListStatLines();
    ListDataDiskTitles();
    // Both columns share one set of line buttons, and WrxStatus tells them apart by the mouse. The
    // count may exceed the rows in use; events for rows without an entry are ignored there.
    AddHotLines(statcount + diskcount + 1);
    draw_page();
}

void add_back_line()
{
    // Code 528 reaches the page as event 1025. Call this after wrx_delete_hot_lines, which would
    // remove the button again.
    back_button = win_register_button(wrx_win, WRX_PAGE_X, line_y(bottom_line), 350, font_height(), -1, -1, -1,
                                      528, nullptr, nullptr, nullptr, 0);
}

void show_quests(int k)
{
    wrx_delete_hot_lines();
    wrx_restore_page();
    add_back_line();
    status_flag = true;
    char title[256];
    const char* name = wrx_message(700 + 10 * k);
    const char* quests = wrx_message(210);
    std::snprintf(title, sizeof(title), "%s %s", name != nullptr ? name : "", quests != nullptr ? quests : "");
    cursor_line = 0;
    wrx_print(title, WRX_UNDERLINE, colorTable[0x3E0]);
    cursor_line = 3;
    int number = 1;
    for (int i = 0; i < 9 && sthreads[k][i] != 0; i++) {
        int variable = sthreads[k][i];
        int value = game_get_global_var(variable);
        // Variable 101 is brought to 1 or 2, so its quest is shown even at 0 and is struck out
        // from 2 on.
        if (variable == 101) {
            value = value < 2 ? 1 : 2;
        }
        if (value < 1) {
            continue;
        }
        // The message follows the quest's place in the row, not the printed number: row 1, place 1
        // is message 712, even if it is printed as number 1 because place 0 was skipped.
        const char* quest = wrx_message(701 + 10 * k + i);
        char text[512];
        std::snprintf(text, sizeof(text), "%d. %s", number++, quest != nullptr ? quest : "");
        short starts[64];
        short count = 0;
        if (word_wrap(text, 350, starts, &count) != 0) {
            debug_printf("\n ** Word wrap error in wristal! **\n");
            continue;
        }
        // Each wrapped line runs from one start to the next, so count starts give count - 1 lines.
        // Printing stops above bottom_line, which holds the way back.
        for (int line = 0; line + 1 < count && cursor_line < bottom_line; line++) {
            char part[512];
            int length = std::min(starts[line + 1] - starts[line], static_cast<int>(sizeof(part)) - 1);
            std::memcpy(part, text + starts[line], static_cast<size_t>(length));
            part[length] = '\0';
            wrx_print(part, value == 1 ? 0 : WRX_STRUCK, value == 1 ? colorTable[0x3E0] : colorTable[0x2264]);
        }
    }
    cursor_line = bottom_line;
    wrx_print(wrx_message(201), WRX_CENTRED, colorTable[0x3E0]);
    draw_page();
}

// The number of lines of a data disk before its end marker, or kDiskLineLimit when it has none.
int disk_lines(int d)
{
    for (int i = 0; i < kDiskLineLimit; i++) {
        // Disk d owns the messages from 1000 * (d + 1), so disk 2 starts at 3000. A missing
        // message does not end the text, only the marker does.
        const char* line = wrx_message(1000 * (d + 1) + i);
        if (line != nullptr && std::strcmp(line, "**END-DISK**") == 0) {
            return i;
        }
    }
    debug_printf("\nWRISTAL: #1 Datadisk text end not found!\n");
    return kDiskLineLimit;
}

void ShowDataDisk()
{
    wrx_restore_page();
    int d = datadisk;
    int lines = disk_lines(d);
    // Paged by the lines that fit, so no line falls between two pages.
    int per_page = wrx_disk_page_lines(bottom_line);
    diskpages = wrx_disk_last_page(lines, per_page);
    int first = view_page * per_page;
    if (first > lines) {
        debug_printf("\nWRISTAL: Premature page end in datadisk page search!\n");
        first = lines;
    }
    if (view_page == 0) {
        cursor_line = 0;
        wrx_print(wrx_message(400 + d), WRX_CENTRED | WRX_UNDERLINE, colorTable[0x3E0]);
    }
    if (diskpages > 0) {
        const char* of = wrx_message(212);
        char text[64];
        std::snprintf(text, sizeof(text), "%d %s %d", view_page + 1, of != nullptr ? of : "", diskpages + 1);
        int width = text_width(text);
        int x = 580 - (of != nullptr ? text_width(of) : 0) - width;
        // The text goes straight into the window's buffer here, without the checks of wrx_print,
        // so its place is tested first.
        if (x >= 0 && x + width <= WRX_WIDTH && 48 + text_height() <= WRX_HEIGHT) {
            text_to_buf(page_buf() + 48 * WRX_WIDTH + x, text, width, WRX_WIDTH, colorTable[0x3E0]);
        }
    }
    cursor_line = kDiskFirstLine;
    for (int i = first; i < first + per_page && i < lines && cursor_line < bottom_line; i++) {
        const char* line = wrx_message(1000 * (d + 1) + i);
        // A paragraph mark or a missing message leaves an empty line, which counts toward the page
        // like any other.
        if (line == nullptr || std::strcmp(line, "**END-PAR**") == 0) {
            cursor_line++;
            continue;
        }
        wrx_print(line, WRX_NO_INDENT, colorTable[0x3E0]);
    }
    cursor_line = bottom_line;
    wrx_print(wrx_message(201), WRX_END_LEFT, colorTable[0x3E0]);
    cursor_line = bottom_line;
    // Message 214 replaces 200 on the last page, where a click on this side returns to the list.
    wrx_print(wrx_message(view_page < diskpages ? 200 : 214), WRX_END_RIGHT, colorTable[0x3E0]);
    draw_page();
}

// Turns pages from either the keys or a click on the bottom line. Clicks go by the mouse's place
// inside the window: up to 395 is back, from 460 forward, and between them nothing happens. Going
// back from the first page returns to the list.
void disk_navigate(int event)
{
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    x -= (screenGetWidth() - WRX_WIDTH) / 2;
    bool back = event == 1027 || (event == 1025 && x <= 395);
    bool forward = event == 1026 || (event == 1025 && x >= 460);
    if (!back && !forward) {
        return;
    }
    // The forward key stops at the last page, while a forward click there goes on below and closes
    // the disk.
    if (forward && event == 1026 && view_page >= diskpages) {
        return;
    }
    gsound_play_sfx_file("ib1p1xx1");
    pause_for_tocks(200);
    if (back) {
        if (view_page == 0) {
            open_status();
            return;
        }
        view_page--;
    } else {
        if (view_page >= diskpages) {
            open_status();
            return;
        }
        view_page++;
    }
    ShowDataDisk();
}

void WrxStatus(int event)
{
    if (event == 1024) {
        open_status();
        return;
    }
    // The open view takes the event before the list does, so a line event cannot pick an entry
    // that is no longer on the page.
    if (datadisk_flag) {
        if (event == 1025 || event == 1026 || event == 1027) {
            disk_navigate(event);
        }
        return;
    }
    if (status_flag) {
        if (event == 1025) {
            gsound_play_sfx_file("ib1p1xx1");
            open_status();
        }
        return;
    }
    if (event < 1 || event > kMaxHotLines) {
        return;
    }
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    // The window is centred on the screen, so taking off half the spare width gives a position
    // inside it.
    x -= (screenGetWidth() - WRX_WIDTH) / 2;
    if (x <= 428 && event <= statcount) {
        gsound_play_sfx_file("ib1p1xx1");
        highlight_line(2 * event, wrx_message(700 + 10 * stat_rows[event - 1]), 0);
        show_quests(stat_rows[event - 1]);
    } else if (x >= 430 && event <= diskcount) {
        gsound_play_sfx_file("ib1p1xx1");
        highlight_line(2 * event, wrx_message(400 + disk_rows[event - 1]), WRX_RIGHT_COLUMN);
        datadisk = disk_rows[event - 1];
        datadisk_flag = true;
        view_page = 0;
        // The old buttons go first, because the same call would also delete the new bottom line.
        // ShowDataDisk adds no buttons, so this one serves all the disk's pages.
        wrx_delete_hot_lines();
        add_back_line();
        ShowDataDisk();
    }
}

// ---- automaps page ----

void PrintAMList()
{
    am_count = 0;
    AutomapHeader* header = nullptr;
    // When the list cannot be read, am_count stays 0 and the page shows its heading alone.
    if (ReadAMList(&header) != 0) {
        return;
    }
    for (int map = 0; map < AUTOMAP_MAPS; map++) {
        bool recorded = false;
        for (int e = 0; e < AUTOMAP_ELEVATIONS; e++) {
            recorded = recorded || header->offsets[map][e] > 0;
        }
        // Maps without a short name are dropped here because the sort and the print below use the
        // name directly.
        if (!recorded || map_get_short_name(map) == nullptr) {
            continue;
        }
        bool same = false;
        for (int i = 0; i < am_count && !same; i++) {
            // Related maps share one entry, kept under the lowest map number as the scan goes
            // upward. The relation is asked both ways, so it need not be symmetric;
            // PrintAMelevList gathers the related maps again.
            same = is_map_idx_same(am_maps[i], map) != 0 || is_map_idx_same(map, am_maps[i]) != 0;
        }
        if (!same) {
            am_maps[am_count++] = map;
        }
    }
    if (am_count > 1) {
        std::sort(am_maps, am_maps + am_count,
                  [](int a, int b) { return std::strcmp(map_get_short_name(a), map_get_short_name(b)) < 0; });
    }
    am_count = std::min(am_count, std::min(kMaxHotLines, (bottom_line - 2) / 2));
    for (int i = 0; i < am_count; i++) {
        cursor_line = 2 + 2 * i;
        wrx_print(map_get_short_name(am_maps[i]), 0, colorTable[0x3E0]);
    }
}

void open_automaps()
{
    wrx_delete_hot_lines();
    wrx_restore_page();
    amlst_mode = 0;
    cursor_line = 0;
    wrx_print(wrx_message(205), WRX_CENTRED | WRX_UNDERLINE, colorTable[0x3E0]);
    PrintAMList();
    AddHotLines(am_count);
    draw_page();
}

void PrintAMelevList(int map)
{
    wrx_delete_hot_lines();
    wrx_restore_page();
    add_back_line();
    cursor_line = 0;
    wrx_print(wrx_message(205), WRX_CENTRED | WRX_UNDERLINE, colorTable[0x3E0]);
    cursor_line = 2;
    wrx_print(map_get_description_idx(map), WRX_CENTRED, colorTable[0x3E0]);
    AutomapHeader* header = nullptr;
    am_elev_count = 0;
    if (ReadAMList(&header) == 0) {
        for (int n = 0; n < 6; n++) {
            // Pass 0 is the chosen map itself, passes 1 to 5 ask for its related maps. A negative
            // answer or the map itself is skipped, so its elevations are not listed twice.
            int sister = n == 0 ? map : get_map_idx_same(map, n - 1);
            if (sister < 0 || (n > 0 && sister == map)) {
                continue;
            }
            for (int e = 0; e < AUTOMAP_ELEVATIONS; e++) {
                if (header->offsets[sister][e] > 0 && 4 + 2 * am_elev_count < bottom_line) {
                    cursor_line = 4 + 2 * am_elev_count;
                    wrx_print(map_get_elev_idx(sister, e), 0, colorTable[0x3E0]);
                    am_elevs[am_elev_count++] = {sister, e};
                }
            }
        }
    }
    cursor_line = bottom_line;
    wrx_print(wrx_message(201), WRX_CENTRED, colorTable[0x3E0]);
    // Hot line k is text line 2 + 2k: the description, then the elevations.
    AddHotLines(am_elev_count + 1);
    if (am_elev_count > 0) {
        // The first recorded elevation is shown until another is chosen.
        draw_top_down_map_wristal(wrx_win, am_elevs[0].map, am_elevs[0].elevation);
    }
    win_draw(wrx_win);
}

void WrxAutomaps(int event)
{
    if (event == 1024) {
        open_automaps();
        return;
    }
    if (amlst_mode == 0) {
        if (event >= 1 && event <= am_count) {
            gsound_play_sfx_file("ib1p1xx1");
            highlight_line(2 * event, map_get_short_name(am_maps[event - 1]), 0);
            // Kept so that choosing an elevation can rebuild the same list.
            amcty_indx = am_maps[event - 1];
            amlst_mode = 1;
            PrintAMelevList(amcty_indx);
        }
        return;
    }
    if (event == 1025) {
        gsound_play_sfx_file("ib1p1xx1");
        open_automaps();
        return;
    }
    // Elevation n sits on hot line n + 1; only the elevations listed can be drawn.
    int n = event - 1;
    if (n >= 1 && n <= am_elev_count) {
        const AmEntry& entry = am_elevs[n - 1];
        // Rebuilding the list wipes the last highlight and draws the first elevation's map, so the
        // chosen line and map must come after it. The entry stays usable because am_elevs is a
        // fixed array, refilled in the same order.
        PrintAMelevList(amcty_indx);
        highlight_line(2 + 2 * n, map_get_elev_idx(entry.map, entry.elevation), 0);
        draw_top_down_map_wristal(wrx_win, entry.map, entry.elevation);
        win_draw(wrx_win);
    }
}

// ---- archives page ----

void ListArchive()
{
    // Leaves the line buttons alone, so a caller that changes the number of rows must replace them
    // itself.
    wrx_restore_page();
    cursor_line = 0;
    wrx_print(wrx_message(206), WRX_CENTRED | WRX_UNDERLINE, colorTable[0x3E0]);
    movie_count = 0;
    for (int m = 3; m <= 13; m++) {
        if (gmovie_has_been_played(m) && 2 + 2 * movie_count < bottom_line) {
            cursor_line = 2 + 2 * movie_count;
            wrx_print(wrx_message(500 + m), 0, colorTable[0x3E0]);
            movies[movie_count++] = m;
        }
    }
    draw_page();
}

void WrxArchives(int event)
{
    if (event == 1024) {
        wrx_delete_hot_lines();
        ListArchive();
        AddHotLines(movie_count);
        return;
    }
    if (event >= 1 && event <= movie_count) {
        gsound_play_sfx_file("ib1p1xx1");
        highlight_line(2 * event, wrx_message(500 + movies[event - 1]), 0);
        // The click that chose the movie is the device's last: its quick repeat stays with it, not with the movie.
        flush_all_input();
        gmovie_play(movies[event - 1], 11);
        // The page's font is set again before the list is printed, because the line positions and
        // their buttons depend on its height. The movie was listed already, so the rows still
        // match those buttons.
        text_font(101);
        ListArchive();
    }
}

void dispatch(int page, int event)
{
    switch (page) {
    case 0:
        WrxStatus(event);
        break;
    case 1:
        WrxAutomaps(event);
        break;
    case 2:
        WrxArchives(event);
        break;
    default:
        WrxAlarm(event);
        break;
    }
}

// A refused rest leaves the page shown current; the alarm page itself, when shown, is cleared, so that its
// choices no longer rest beside enemies.
void open_page(int page)
{
    // Opening the alarm page is also the question whether it may open. Its answer comes before
    // crnt_func changes, so after a refusal events still go to the page on show.
    if (page >= 3 && !WrxAlarm(1024)) {
        if (crnt_func >= 3) {
            wrx_delete_hot_lines();
            wrx_restore_page();
            draw_page();
        }
        return;
    }
    crnt_func = page;
    if (page < 3) {
        dispatch(page, 1024);
    }
}

void wrx_clock()
{
    int hhmm = game_time_hour();
    // The time is one number, hours times 100 plus minutes: 1435 gives the digits 1, 4, 3, 5.
    int digits[4] = {hhmm / 1000 % 10, hhmm / 100 % 10, hhmm / 10 % 10, hhmm % 10};
    const int xs[4] = {155, 164, 173, 182};
    for (int i = 0; i < 4; i++) {
        draw_digit(digits[i], xs[i], 17);
    }
}

void wrx_close()
{
    bool show = false;
    if (configGetBool(&game_config, "debug", "show_script_messages", &show) && show) {
        debug_printf("\nScript <Map Update>");
    }
    scr_exec_map_update_scripts();
    wrx_delete_hot_lines();
    // The window goes before the pictures, since its buttons still point at their pixels.
    if (wrx_win != -1) {
        win_delete(wrx_win);
        wrx_win = -1;
    }
    if (wrxmsg_loaded) {
        message_exit(&wrxmsg);
        wrxmsg_loaded = false;
    }
    release_art();
    text_font(fontsave);
    if (bk_enable != 0) {
        map_enable_bk_processes();
    }
    cycle_enable();
    gmouse_set_cursor(1);
    intface_redraw();
}

// Opens the device and returns the mode it really starts in: 0, 1 for the alarm page, or -1 when
// something failed to load. A request for mode 1 falls back to 0 when resting is not allowed.
int StartWristal(int mode)
{
    bk_enable = map_disable_bk_processes();
    cycle_disable();
    gmouse_3d_off();
    gmouse_set_cursor(1);
    // The caller's font is saved before the device's own is set; bottom_line below must be worked
    // out after that, as it measures the current font.
    fontsave = text_curr();
    text_font(101);
    proc_bail_flag = false;
    rest_time = 0;
    cursor_line = 0;
    hot_line_count = 0;
    back_button = -1;
    crnt_func = 0;
    bottom_line = WRX_PAGE_H / font_height() - 1;

    // Shared way out for failures before the window exists. It releases only what was obtained so
    // far, by the loaded flag and the keys.
    auto undo = [] {
        if (wrxmsg_loaded) {
            message_exit(&wrxmsg);
            wrxmsg_loaded = false;
        }
        release_art();
        text_font(fontsave);
        if (bk_enable != 0) {
            map_enable_bk_processes();
        }
        cycle_enable();
    };
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "wristal.msg");
    if (!message_init(&wrxmsg)) {
        undo();
        return -1;
    }
    if (!message_load(&wrxmsg, path)) {
        // The loaded flag is not set yet, so undo would pass the message list over; it is freed
        // here by hand.
        message_exit(&wrxmsg);
        undo();
        return -1;
    }
    wrxmsg_loaded = true;
    for (int i = 0; i < WRX_ART_COUNT; i++) {
        wrxbmp[i] = art_lock(art_id(OBJ_TYPE_INTERFACE, wrxgrphs[i], 0, 0, 0), &wrxkey[i], &wrx_art_w[i],
                             &wrx_art_h[i]);
        if (wrxbmp[i] == nullptr) {
            debug_printf("\n** Error loading wristal graphics! **\n");
            undo();
            return -1;
        }
    }
    // The buttons read their images at the size given, and the frame is copied whole.
    if (wrx_art_w[WRX_ART_FRAME] != WRX_WIDTH || wrx_art_h[WRX_ART_FRAME] != WRX_HEIGHT
        || wrx_art_w[WRX_ART_BUTTON_DOWN] * wrx_art_h[WRX_ART_BUTTON_DOWN]
               < wrx_art_w[WRX_ART_BUTTON_UP] * wrx_art_h[WRX_ART_BUTTON_UP]
        || wrx_art_w[WRX_ART_ALARM_DOWN] * wrx_art_h[WRX_ART_ALARM_DOWN]
               < wrx_art_w[WRX_ART_ALARM_UP] * wrx_art_h[WRX_ART_ALARM_UP]) {
        debug_printf("\n** Error loading wristal graphics! **\n");
        undo();
        return -1;
    }
    wrx_win = win_add((screenGetWidth() - WRX_WIDTH) / 2, (screenGetHeight() - WRX_HEIGHT) / 2, WRX_WIDTH,
                      WRX_HEIGHT, 256, WIN_MODAL);
    if (wrx_win == -1) {
        debug_printf("\n** Error opening wristal window! **\n");
        undo();
        return -1;
    }
    // Copies the frame in one block, which is valid only because its size was checked against the
    // window's above.
    std::memcpy(page_buf(), wrxbmp[WRX_ART_FRAME], static_cast<size_t>(WRX_WIDTH) * WRX_HEIGHT);
    wrx_note();
    wrx_date();

    int button = win_register_button(wrx_win, 124, 13, wrx_art_w[WRX_ART_ALARM_UP], wrx_art_h[WRX_ART_ALARM_UP], -1,
                                     -1, -1, 504, wrxbmp[WRX_ART_ALARM_UP], wrxbmp[WRX_ART_ALARM_DOWN], nullptr,
                                     BUTTON_TRANSPARENT);
    if (button != -1) {
        win_register_button_sound_func(button, gsound_med_butt_press, gsound_med_butt_release);
    }
    const int rows[4] = {341, 395, 422, 449};
    for (int i = 0; i < 4; i++) {
        // Codes 500 to 502 open the status, automaps and archives pages; the fourth button's 503
        // closes the device.
        button = win_register_button(wrx_win, 53, rows[i], wrx_art_w[WRX_ART_BUTTON_UP],
                                     wrx_art_h[WRX_ART_BUTTON_UP], -1, -1, -1, 500 + i, wrxbmp[WRX_ART_BUTTON_UP],
                                     wrxbmp[WRX_ART_BUTTON_DOWN], nullptr, BUTTON_TRANSPARENT);
        if (button != -1) {
            win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
        }
    }
    bool refused = mode == 1 && !critter_can_obj_dude_rest();
    if (refused) {
        mode = 0;
    }
    if (mode == 0) {
        wrx_special_date();
    }
    gsound_play_sfx_file("wrxon");
    win_draw(wrx_win);
    // The refusal comes over the device drawn whole, never over the map with only the note drawn on it.
    if (refused) {
        gsound_play_sfx_file("iisxxxx1");
        dialog_out(wrx_message(215), nullptr, 0, 192, 135, colorTable[0x7E48], nullptr, colorTable[0x7E48], 0);
    }
    return mode;
}

} // namespace

// ---- shared with the alarm page ----

const char* wrx_message(int num)
{
    MessageListItem item;
    item.num = num;
    // Null when the messages are not loaded or the number is unknown. wrx_print accepts that, but
    // callers that format or compare the text must test it themselves.
    return wrxmsg_loaded && message_search(&wrxmsg, &item) ? item.text : nullptr;
}

// Prints one line at cursor_line and moves down. The placing flags are tested in order and the
// first one set wins. Centring is within 350 pixels from 255, so a text 100 wide starts at 255 +
// 125 = 380. A null text leaves the cursor where it was.
void wrx_print(const char* text, int flags, int color)
{
    if (text == nullptr || wrx_win == -1) {
        return;
    }
    int indent = (flags & WRX_NO_INDENT) != 0 ? 0 : 7;
    int width = text_width(text);
    int x;
    if ((flags & WRX_CENTRED) != 0) {
        x = 255 + (350 - width) / 2;
    } else if ((flags & WRX_RIGHT_COLUMN) != 0) {
        x = 430 + indent;
    } else if ((flags & WRX_END_LEFT) != 0) {
        x = 357 + indent - width;
    } else if ((flags & WRX_END_RIGHT) != 0) {
        x = 515 + indent - width;
    } else {
        x = 255 + indent;
    }
    int y = line_y(cursor_line);
    // A text too wide for its place starts at the page's left edge and is cut at the right by
    // room.
    x = std::max(x, WRX_PAGE_X);
    int room = WRX_PAGE_X + WRX_PAGE_W - x;
    if (room > 0 && y + text_height() <= WRX_PAGE_Y + WRX_PAGE_H) {
        unsigned char* buf = page_buf();
        text_to_buf(buf + y * WRX_WIDTH + x, text, room, WRX_WIDTH, color);
        int drawn = std::min(width, room);
        // The underline needs one more row below the text, so it is left out when the text ends
        // exactly at the page's edge.
        if ((flags & WRX_UNDERLINE) != 0 && y + text_height() < WRX_PAGE_Y + WRX_PAGE_H) {
            std::memset(buf + (y + text_height()) * WRX_WIDTH + x, color, static_cast<size_t>(drawn));
        }
        if ((flags & WRX_STRUCK) != 0) {
            std::memset(buf + (49 + cursor_line * font_height()) * WRX_WIDTH + x, color, static_cast<size_t>(drawn));
        }
    }
    // Stopping at bottom_line lets two texts share the last line, though callers set the line
    // again before each.
    if (cursor_line < bottom_line) {
        cursor_line++;
    }
}

void wrx_restore_page()
{
    if (wrx_win == -1) {
        return;
    }
    restore_rect(WRX_PAGE_X, WRX_PAGE_Y, WRX_PAGE_W, WRX_PAGE_H);
}

void wrx_delete_hot_lines()
{
    // Removes the bottom line's button as well, so a page that wants one has to add it after this
    // call.
    for (int i = 0; i < hot_line_count; i++) {
        win_delete_button(hot_buttons[i]);
    }
    hot_line_count = 0;
    if (back_button != -1) {
        win_delete_button(back_button);
        back_button = -1;
    }
}

void AddHotLines(int count)
{
    AddHotLinesAt(2, 1, count);
}

// Lays buttons over every second text line, added to those already there. Event e has code 506 +
// e, so event 1 is 507; codes stop at 527 because 528 means the bottom line.
void AddHotLinesAt(int first_line, int first_event, int count)
{
    for (int k = 0; k < count && hot_line_count < kMaxHotLines; k++) {
        int line = first_line + 2 * k;
        int code = 506 + first_event + k;
        if (line >= bottom_line || code > 527) {
            break;
        }
        int button = win_register_button(wrx_win, WRX_PAGE_X, line_y(line), 350, font_height(), -1, -1, -1, code,
                                         nullptr, nullptr, nullptr, 0);
        // A button that could not be made is not recorded, but k still moves on, so later lines
        // keep their own event numbers.
        if (button != -1) {
            hot_buttons[hot_line_count++] = button;
        }
    }
}

void wrx_date()
{
    if (wrx_win == -1) {
        return;
    }
    wrx_clock();
    int month = 1;
    int day = 1;
    int year = 0;
    game_time_date(&month, &day, &year);
    draw_digit(day / 10 % 10, 20, 17);
    draw_digit(day % 10, 29, 17);
    if (month >= 1 && month <= 12) {
        // The month names are stacked 15 rows apart, so March is cut from row 30.
        draw_art(WRX_ART_MONTHS, 0, 15 * (month - 1), 29, 14, 46, 18, false);
    }
    const int xs[4] = {83, 92, 101, 110};
    int digits[4] = {year / 1000 % 10, year / 100 % 10, year / 10 % 10, year % 10};
    for (int i = 0; i < 4; i++) {
        draw_digit(digits[i], xs[i], 17);
    }
    Rect rect = {0, 0, 200, 40};
    win_draw_rect(wrx_win, &rect);
}

void wrx_note()
{
    if (wrx_win == -1) {
        return;
    }
    int w = wrx_art_w[WRX_ART_NOTE];
    int h = wrx_art_h[WRX_ART_NOTE];
    int days = game_get_global_var(10);
    // The note is taken off by putting the frame back over it, both when the variable 101 has
    // reached 2 and when no days are left.
    if (game_get_global_var(101) == 2 || days == 0) {
        restore_rect(32, 83, w, h);
    } else {
        draw_art(WRX_ART_NOTE, 0, 0, w, h, 32, 83, false);
        int x = 92;
        int y = 180;
        // Digits are drawn from the right, each next one 2 pixels lower and 12 to the left, or 6
        // after a 1. For 110 the 0 goes to x = 92, the first 1 to 80 and the last to 74. The test
        // at the end lets a single digit be drawn, too.
        for (int value = std::max(days, 0); ; value /= 10) {
            int digit = value % 10;
            draw_art(WRX_ART_NOTE_DIGITS, 12 * digit, 0, 12, wrx_art_h[WRX_ART_NOTE_DIGITS], x, y, false);
            x -= digit == 1 ? 6 : 12;
            y += 2;
            if (value < 10) {
                break;
            }
        }
    }
    Rect rect = {32, 83, 32 + w, 83 + h + 20};
    win_draw_rect(wrx_win, &rect);
}

// ---- the device ----

int wrx_init()
{
    return 0;
}

int save_wristal(DB_FILE* /*stream*/)
{
    // Writes nothing to the stream, and load_wristal reads nothing, so the two stay in step. A
    // change to one needs the same change in the other.
    return 0;
}

int load_wristal(DB_FILE* /*stream*/)
{
    return 0;
}

int wrx_disk_page_lines(int bottom)
{
    // Lines between the disk's first line and the bottom line, at least 1 and at most 35: a bottom
    // of 30 gives 27, one of 50 gives 35.
    return std::clamp(bottom - kDiskFirstLine, 1, kLinesPerPage);
}

int wrx_disk_last_page(int lines, int per_page)
{
    per_page = std::max(per_page, 1);
    // Counting from lines - 1 avoids an empty page at the end: with 27 a page, 54 lines end on
    // page 1 and 55 on page 2. No lines give page 0.
    return lines > 0 ? (lines - 1) / per_page : 0;
}

bool wrx_bailed()
{
    return proc_bail_flag;
}

int wrx_rest_time()
{
    return rest_time;
}

// Runs the device until it is closed. Returns -1 when it could not open, otherwise 0; how a rest
// went has to be asked through wrx_bailed and wrx_rest_time.
int wristal(int mode)
{
    mode = StartWristal(mode);
    if (mode == -1) {
        return -1;
    }
    uint32_t idle_start = get_time();
    int last_x = 0;
    int last_y = 0;
    mouse_get_position(&last_x, &last_y);
    bool first = true;
    bool done = false;
    while (!done) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // Mode 1 opens the alarm page by acting as if its button had been pressed, which replaces
        // whatever input arrived on this first pass.
        if (first && mode == 1) {
            code = 504;
        }
        first = false;
        int x = 0;
        int y = 0;
        mouse_get_position(&x, &y);
        if (code == -1 && x == last_x && y == last_y) {
            // Two minutes without input or mouse movement start the screen saver. Afterwards both
            // the time and the mouse position are taken afresh, so the wait begins anew.
            if (elapsed_time(idle_start) > static_cast<uint32_t>(kIdleMs)) {
                ScreenSaver();
                idle_start = get_time();
                mouse_get_position(&last_x, &last_y);
            }
        } else {
            idle_start = get_time();
            last_x = x;
            last_y = y;
        }
        if (kb_is_quit_key(code)) {
            game_quit_with_confirm();
            // The device closes after the question whatever the answer was.
            done = true;
        }
        switch (code) {
        case 13:
        case KEY_CODE_ESCAPE:
        case 503:
        case 'P':
        case 'p':
        case 'Z':
        case 'z':
            done = true;
            break;
        case KEY_CODE_F12:
            dump_screen();
            break;
        case 337:
            dispatch(crnt_func, 1026);
            break;
        case 329:
            dispatch(crnt_func, 1027);
            break;
        case 528:
            dispatch(crnt_func, 1025);
            break;
        default:
            // The case for 503 has already caught the close button, so open_page gets 0, 1, 2 or 4
            // here.
            if (code >= 500 && code <= 504) {
                open_page(code - 500);
            } else if (code >= 505 && code <= 527) {
                // Undoes the numbering of AddHotLinesAt: code 507 is line event 1.
                dispatch(crnt_func, code - 506);
            }
            break;
        }
        // Tested after the event has been handled, so a page that ends the device or the game
        // takes effect in the same pass.
        if (game_user_wants_to_quit != 0 || proc_bail_flag) {
            done = true;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    wrx_close();
    // Drops input still waiting, so that a key meant for the device does not act on the screen
    // behind it.
    flush_all_input();
    return 0;
}

} // namespace drovane
