// What the wrist computer's frame shares with its alarm page and idle screen.
#pragma once

#include "game/base/message.h"

namespace drovane {

enum WristalArt {
    WRX_ART_BUTTON_UP,
    WRX_ART_BUTTON_DOWN,
    WRX_ART_DIGITS,
    WRX_ART_FRAME,
    WRX_ART_MONTHS,
    WRX_ART_NOTE,
    WRX_ART_NOTE_DIGITS,
    WRX_ART_ALARM_DOWN,
    WRX_ART_ALARM_UP,
    WRX_ART_PICTURE,
    WRX_ART_SPRITE,
    WRX_ART_COUNT,
};

constexpr int WRX_WIDTH = 640;
constexpr int WRX_HEIGHT = 480;
// The page area.
constexpr int WRX_PAGE_X = 254;
constexpr int WRX_PAGE_Y = 46;
constexpr int WRX_PAGE_W = 374;
constexpr int WRX_PAGE_H = 410;

// wrx_print flags.
constexpr int WRX_CENTRED = 0x2;
constexpr int WRX_RIGHT_COLUMN = 0x4;
constexpr int WRX_UNDERLINE = 0x8;
constexpr int WRX_END_LEFT = 0x10;
constexpr int WRX_END_RIGHT = 0x20;
constexpr int WRX_STRUCK = 0x40;
constexpr int WRX_NO_INDENT = 0x80;

extern int wrx_win;
extern unsigned char* wrxbmp[WRX_ART_COUNT];
extern int wrx_art_w[WRX_ART_COUNT];
extern int wrx_art_h[WRX_ART_COUNT];
extern int cursor_line;
extern int bottom_line;
extern bool proc_bail_flag;
extern int rest_time;

const char* wrx_message(int num);
void wrx_print(const char* text, int flags, int color);
void wrx_restore_page();
void wrx_delete_hot_lines();
// Clickable lines every other text line: hot line k of AddHotLines is text line 2 + 2k and sends event k + 1.
void AddHotLines(int count);
void AddHotLinesAt(int first_line, int first_event, int count);
void wrx_date();
void wrx_note();
void wrx_special_date();

// The alarm page's handler, and the idle screen (0, or -1 when it cannot save the page). Opening the page
// (1024) gives false when resting is refused and the page did not open.
bool WrxAlarm(int event);
int ScreenSaver();

} // namespace drovane
