// The dialogue screen's drawing: opening and closing it, the panels that slide in at the bottom, the reply and
// option windows with their word wrap and highlights, and the review screen.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/screens/gdialog.h"
#include "game/screens/gdialog_local.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/shell/text_object.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/cycle.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile_refresh.h"
#include "int/dialog.h"
#include "int/sound.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Holds the window for the 640 by 480 back picture, with -1 meaning not open. The panels, the
// reply and option windows and the frame pieces copy their background out of its buffer, so it has
// to outlive them.
int dialogueBackWindow = -1;
int dialogueWindow = -1;
// Points into the back window's own buffer, so it owns nothing and must go back to null before
// that window is deleted.
unsigned char* headWindowBuffer = nullptr;

// Both tables hold one entry per palette index and are filled by grey_ramps when the screen opens.
unsigned char light_GrayTable[256];
unsigned char dark_GrayTable[256];
// Borrowed from the colour library between opening and closing. The closing code has to name the
// same colour that was used to get each table.
unsigned char* light_BlendTable = nullptr;
unsigned char* dark_BlendTable = nullptr;
// The highlight art, locked while the screen is open.
unsigned char* upperHighlight = nullptr;
unsigned char* lowerHighlight = nullptr;
int upperHighlightWidth = 0;
int upperHighlightHeight = 0;
int lowerHighlightWidth = 0;
int lowerHighlightHeight = 0;

namespace {

// Also serves as the row length in bytes of the back, panel and review buffers, which is why row
// offsets are multiplied by it.
constexpr int kAreaWidth = 640;
constexpr int kAreaHeight = 480;
constexpr int kArtControlPanel = 99;
constexpr int kArtReview = 102;
constexpr int kArtBack = 103;
constexpr int kArtBarterPanel = 111;
constexpr int kArtUpperHighlight = 115;
constexpr int kArtLowerHighlight = 116;
constexpr int kSlideStep = 10;
constexpr int kSlideWaitMs = 32;
// Last row of the lowest option's band in the option window, counted inclusively, while the bottom
// of 112 in option_rect is exclusive.
constexpr int kOptionBottomRow = 111;

// Colours of the screen, RGB555.
constexpr int kGreen = 0x3E0;
constexpr int kReviewReply = 0x300;
// Five bits per channel with red on top: 0x5294 is 20, 20, 20 and the darker 0x3DEF below is 15,
// 15, 15.
constexpr int kReviewPlayer = 0x5294;
constexpr int kReviewOption = 0x3DEF;
constexpr int kEmpathyGood = 0x1F;
constexpr int kEmpathyBad = 0x7C00;
constexpr int kHighlight = 0x7FEB;
constexpr int kHighlightGood = 0x7C1F;
constexpr int kHighlightBad = 0x7D4A;
constexpr int kPerkEmpathy = 22;

// Right and bottom are exclusive, so the first corner, 126 to 152, is 26 pixels wide.
struct PieceRect {
    int left;
    int top;
    int right;
    int bottom;
};

// Four 26 by 26 corners and four strips 10 thick that together ring the area from 126, 14 to 514,
// 214. The strips start where the corners end, so no pixel is stored twice.
const PieceRect backgrndRects[8] = {
    {126, 14, 152, 40},
    {488, 14, 514, 40},
    {126, 188, 152, 214},
    {488, 188, 514, 214},
    {152, 14, 488, 24},
    {152, 204, 488, 214},
    {126, 40, 136, 188},
    {504, 40, 514, 188},
};
// Copies of the ring taken from the clean back picture, allocated on opening and freed on closing.
// A null entry means that piece was not saved.
unsigned char* backgrndBufs[8] = {};

CacheEntry* upperHighlightKey = nullptr;
CacheEntry* lowerHighlightKey = nullptr;
// The values from here to mouseWasDisabled record what opening the screen changed, so that closing
// it can put back exactly that.
int saved_font = -1;
bool boxesWereDisabled = false;
bool musicWasStopped = false;
// -1 means there is no volume to restore, as when the music was stopped instead of turned down.
int savedMusicVolume = -1;
// True when the mouse was enabled and opening the screen turned it off; if it was off already,
// closing leaves it off.
bool mouseWasDisabled = false;
// Covers the talk panel alone. The barter panel uses the same dialogueWindow but leaves this
// false.
bool dialogue_panel_up = false;
// Height in rows of the open bottom panel. copy_strip works out its source row from it, so it must
// be set before the first strip is copied.
int dialogue_subwin_len = 0;
// Button art of the bottom panel, unlocked when it goes.
CacheEntry* panelKeys[6] = {};
int panelKeyCount = 0;
// Drawing moves the top of this rectangle and of optionRect down past each line, so both are reset
// from the functions below before a fresh draw.
TextRect replyRect;
TextRect optionRect;

TextRect reply_rect()
{
    return {5, 10, 374, 58};
}

TextRect option_rect()
{
    return {5, 5, 388, 112};
}

// Takes a 15-bit RGB555 value, 0 to 0x7FFF, and gives the palette index to draw with.
int color(int rgb)
{
    return colorTable[rgb];
}

// Copies the area of the back window under a window of the screen into it.
bool copy_back(int win, const char* name)
{
    if (win == -1) {
        debug_printf("\nError: %s: win invalid!", name);
        return false;
    }
    int width = win_width(win);
    int height = win_height(win);
    if (width <= 0) {
        debug_printf("\nError: %s: width invalid!", name);
        return false;
    }
    if (height <= 0) {
        debug_printf("\nError: %s: length invalid!", name);
        return false;
    }
    if (dialogueBackWindow == -1) {
        debug_printf("\nError: %s: dialogueBackWindow wasn't created!", name);
        return false;
    }
    unsigned char* back = win_get_buf(dialogueBackWindow);
    unsigned char* dest = win_get_buf(win);
    if (back == nullptr || dest == nullptr) {
        debug_printf("\nError: %s: couldn't get buffer!", name);
        return false;
    }
    Rect win_rect;
    Rect back_rect;
    win_get_rect(win, &win_rect);
    win_get_rect(dialogueBackWindow, &back_rect);
    // Both rectangles are in screen coordinates, so their difference is the place inside the back
    // picture that this window covers.
    int x = win_rect.left - back_rect.left;
    int y = win_rect.top - back_rect.top;
    int back_width = win_width(dialogueBackWindow);
    int back_height = win_height(dialogueBackWindow);
    // Overhang to the right or below is trimmed here, while a window starting left of or above the
    // back picture is refused by the next test.
    int w = std::min(width, back_width - x);
    int h = std::min(height, back_height - y);
    if (x < 0 || y < 0 || w <= 0 || h <= 0) {
        return false;
    }
    // Source rows step by the back window's width and destination rows by this window's own width;
    // mixing them up would shear the picture.
    buf_to_buf(back + y * back_width + x, w, h, back_width, dest, width);
    return true;
}

// Builds two darkening ramps from the palette. An entry of 63, 63, 63 halves to 31 per channel,
// giving (31 + 62 + 62) / 40 = 3 in the light table and 93 / 40 = 2 in the dark one. Index 0 keeps
// the value 0. The ramps reflect the palette at the moment of the call.
void grey_ramps()
{
    for (int i = 0; i < 256; i++) {
        int r = cmap[i * 3] >> 1;
        int g = cmap[i * 3 + 1] >> 1;
        int b = cmap[i * 3 + 2] >> 1;
        light_GrayTable[i] = static_cast<unsigned char>(i == 0 ? 0 : (r + 2 * g + 2 * b) / 40);
        dark_GrayTable[i] = static_cast<unsigned char>(i == 0 ? 0 : (r + g + b) / 40);
    }
}

// A non-null result stays locked until its key is passed to art_ptr_unlock, so the caller has to
// keep the key.
unsigned char* lock_interface(int art, CacheEntry** key, int* width, int* height)
{
    return art_lock(art_id(OBJ_TYPE_INTERFACE, art, 0, 0, 0), key, width, height);
}

// A button image of the panel, usable only when it covers the button; null otherwise.
unsigned char* panel_button_art(int art, int width, int height)
{
    // The talk panel needs all six slots: three buttons with an up and a down image each. A
    // further button would need a longer panelKeys.
    if (panelKeyCount >= 6) {
        return nullptr;
    }
    CacheEntry* key = nullptr;
    int w = 0;
    int h = 0;
    unsigned char* data = lock_interface(art, &key, &w, &h);
    if (data == nullptr) {
        return nullptr;
    }
    // The key is stored before the size is judged, so an image that turns out unusable still gets
    // unlocked with the rest.
    panelKeys[panelKeyCount++] = key;
    // The width must match exactly because the button is registered with a single width and no
    // separate row length. Extra rows at the bottom do no harm and are not shown.
    return w == width && h >= height ? data : nullptr;
}

void release_panel_art()
{
    for (int i = 0; i < panelKeyCount; i++) {
        art_ptr_unlock(panelKeys[i]);
    }
    panelKeyCount = 0;
}

// Registers a button on the open panel. A release code of -1 means the button acts through its
// callback; otherwise the code arrives as input when the button is let go.
int add_panel_button(int x, int y, int width, int height, int up_art, int down_art, int release,
    ButtonCallback callback, bool red)
{
    unsigned char* up = panel_button_art(up_art, width, height);
    unsigned char* down = panel_button_art(down_art, width, height);
    // Images are used as a pair. If one is missing, the button is registered without pictures but
    // keeps its area, codes and callback.
    if (up == nullptr || down == nullptr) {
        up = nullptr;
        down = nullptr;
    }
    int button = win_register_button(dialogueWindow, x, y, width, height, -1, -1, -1, release, up, down, nullptr,
        BUTTON_TRANSPARENT);
    if (button == -1) {
        return -1;
    }
    if (callback != nullptr) {
        win_register_button_func(button, nullptr, nullptr, nullptr, callback);
    }
    if (red) {
        win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
    } else {
        win_register_button_sound_func(button, gsound_med_butt_press, gsound_med_butt_release);
    }
    return button;
}

// Ends one frame of a slide. With 12 ms already spent it blocks for 33 - 12 = 21 ms; past 32 ms it
// does not block, which also keeps the unsigned subtraction from wrapping.
void wait_slide_step(uint32_t start)
{
    soundUpdate();
    uint32_t spent = elapsed_time(start);
    if (spent <= static_cast<uint32_t>(kSlideWaitMs)) {
        block_for_tocks(kSlideWaitMs + 1 - spent);
    }
    renderPresent();
}

// The back window's bottom strip under the panel, as tall as the panel.
void copy_strip(unsigned char* dest, int rows_from, int rows)
{
    unsigned char* back = win_get_buf(dialogueBackWindow);
    if (back == nullptr || rows <= 0) {
        return;
    }
    // For a panel 190 rows tall the strip begins at row 480 - 190 = 290 of the back picture.
    int top = kAreaHeight - dialogue_subwin_len;
    buf_to_buf(back + (top + rows_from) * kAreaWidth, kAreaWidth, rows, kAreaWidth, dest + rows_from * kAreaWidth,
        kAreaWidth);
}

// Opens a bottom panel with the art, sliding it in unless the conversation has just started.
int create_panel(int art, bool animate)
{
    CacheEntry* key = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* data = lock_interface(art, &key, &width, &height);
    if (data == nullptr) {
        return -1;
    }
    height = std::min(height, kAreaHeight);
    // Limits how many pixels of a row are copied; the art's full width is still passed as the
    // source row length.
    int shown_width = std::min(width, kAreaWidth);
    // Set ahead of win_add and copy_strip because the strip's position depends on it.
    dialogue_subwin_len = height;
    dialogueWindow = win_add(gdialog_area_x(), gdialog_area_y() + kAreaHeight - height, kAreaWidth, height, 256,
        WIN_DONT_RAISE);
    if (dialogueWindow == -1) {
        art_ptr_unlock(key);
        return -1;
    }
    unsigned char* buf = win_get_buf(dialogueWindow);
    // Lays the back picture down first, so that art narrower than 640 leaves background and not
    // stray pixels beside it.
    copy_strip(buf, 0, height);
    // Without the slide the back window has not been drawn yet, since scr_dialogue_init leaves
    // that out when the conversation has just started. It is drawn here, before the panel goes on
    // top.
    if (!animate) {
        win_draw(dialogueBackWindow);
        buf_to_buf(data, shown_width, height, width, buf, kAreaWidth);
        win_draw(dialogueWindow);
    } else {
        // The first step takes the odd rows so that the last one lands exactly on the full height:
        // 193 rows go 3, 13, 23 and so on to 193, and 190 rows go 10, 20 and on to 190.
        for (int shown = height % kSlideStep == 0 ? kSlideStep : height % kSlideStep; shown <= height;
             shown += kSlideStep) {
            uint32_t start = get_time();
            sharedFpsLimiter.mark();
            // The rows not yet reached show the back picture, and the top rows of the art are
            // drawn below them at the window's lower edge, so the panel seems to rise.
            copy_strip(buf, 0, height - shown);
            buf_to_buf(data, shown_width, shown, width, buf + (height - shown) * kAreaWidth, kAreaWidth);
            win_draw(dialogueWindow);
            wait_slide_step(start);
            sharedFpsLimiter.throttle();
        }
    }
    // The pixels now live in the window's buffer, so the art need not stay locked.
    art_ptr_unlock(key);
    return 0;
}

// Slides the bottom panel out and deletes it.
void destroy_panel(int art)
{
    if (dialogueWindow == -1) {
        return;
    }
    release_panel_art();
    CacheEntry* key = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* data = lock_interface(art, &key, &width, &height);
    unsigned char* buf = win_get_buf(dialogueWindow);
    if (data != nullptr && buf != nullptr) {
        int rows = std::min(height, dialogue_subwin_len);
        int shown_width = std::min(width, kAreaWidth);
        // Pushes the art down ten rows at a time. With 193 rows the last offset is 190, and the
        // three rows still showing go when the window is deleted.
        for (int offset = kSlideStep; offset < rows; offset += kSlideStep) {
            uint32_t start = get_time();
            sharedFpsLimiter.mark();
            copy_strip(buf, 0, offset);
            buf_to_buf(data, shown_width, rows - offset, width, buf + offset * kAreaWidth, kAreaWidth);
            win_draw(dialogueWindow);
            wait_slide_step(start);
            sharedFpsLimiter.throttle();
        }
    }
    // This lock belongs to the slide alone; the button art was released separately above.
    if (key != nullptr) {
        art_ptr_unlock(key);
    }
    win_delete(dialogueWindow);
    dialogueWindow = -1;
    dialogue_subwin_len = 0;
}

// Returns the option's own text, a constant, or the caller's buffer after filling it.
// gDialogProcessUpdate compares the returned pointer with option.text to decide whether a copy is
// needed, so a literal option must return that very pointer.
const char* option_message(const DialogueOption& option, int index, char* text, size_t size)
{
    const char* message = nullptr;
    switch (option.list) {
    case GDIALOG_LIST_LITERAL:
        return option.text;
    case GDIALOG_LIST_CONTINUE:
        message = gdialog_proto_message(650);
        if (message == nullptr) {
            debug_printf("\nError...can't find message!");
            message = gdialog_missing_text;
        }
        std::snprintf(text, size, "%c %s", 0x95, message);
        return text;
    case GDIALOG_LIST_IMPLICIT:
        // Implicit options after the first are a single blank, which still takes up one line when
        // drawn.
        if (index != 0) {
            return " ";
        }
        if (stat_level(obj_dude, 4) > 3) {
            return "";
        }
        message = gdialog_proto_message(655);
        if (message == nullptr) {
            debug_printf("\nError...can't find message!");
            message = gdialog_missing_text;
        }
        std::snprintf(text, size, "%s", message);
        return text;
    default:
        // Other list values name a script message list. A message that is not found is replaced by
        // the placeholder, so the option still appears.
        message = scr_get_msg_str(option.list, option.number);
        std::snprintf(text, size, "%c %s", 0x95, message != nullptr ? message : gdialog_missing_text);
        return text;
    }
}

// Without the perk the reaction is ignored and the option gets the plain colours. previous matters
// in one case, an unknown reaction on an option that is not highlighted, which then keeps the
// colour of the option before it.
int option_color(int reaction, bool highlighted, int previous)
{
    if (perk_level(kPerkEmpathy) <= 0) {
        return highlighted ? kHighlight : kGreen;
    }
    switch (reaction) {
    case GDIALOG_REACTION_GOOD:
        return highlighted ? kHighlightGood : kEmpathyGood;
    case GDIALOG_REACTION_BAD:
        return highlighted ? kHighlightBad : kEmpathyBad;
    case GDIALOG_REACTION_NEUTRAL:
        return highlighted ? kHighlight : kGreen;
    default:
        debug_printf("\nError: dialog: Empathy Perk: invalid reaction!");
        return highlighted ? kHighlight : previous;
    }
}

// The band of option index: from its top to one row above the next option's, or to row 111 for the last.
int option_band_bottom(int index)
{
    // Counts the leading options that have a button and stops at the first without one. With tops
    // at 5 and 17, option 0 ends at row 16 and option 1 at row 111.
    int shown = 0;
    while (shown < gdNumOptions && dialogBlock.options[shown].button != -1) {
        shown++;
    }
    if (index + 1 < shown) {
        return dialogBlock.options[index + 1].top - 1;
    }
    return kOptionBottomRow;
}

const char* target_name()
{
    Object* target = gdialog_target();
    if (target == nullptr) {
        return "";
    }
    // Critters and other objects get their names from different calls; a null from either becomes
    // an empty name, so callers can format the result directly.
    const char* name = pid_type(target->pid) == OBJ_TYPE_CRITTER ? critter_name(target) : object_name(target);
    return name != nullptr ? name : "";
}

const char* review_text(int list, int number, const char* copy)
{
    // Entries without a message list carry their own copy of the text, while the others are looked
    // up again by list and number.
    if (list <= GDIALOG_LIST_NONE) {
        return copy != nullptr ? copy : "";
    }
    const char* text = scr_get_msg_str(list, number);
    if (text == nullptr) {
        // A gap in the game's messages shows a placeholder rather than ending the program.
        debug_printf("\nGDialog::Error Grabbing text message!");
        return gdialog_missing_text;
    }
    return text;
}

// The three review_art values describe locked art that belongs to talk_to_pressed_review. They are
// valid while its window is open, and the pointer is null otherwise.
int review_art_width = 0;
int review_art_height = 0;
unsigned char* review_art = nullptr;

// Wipes old text by copying the art's text area back: columns 88 to 421 and rows 76 to 433, which
// is 334 by 358 pixels when the art is large enough. Smaller art shortens the copy.
void review_restore(int win)
{
    unsigned char* buf = win_get_buf(win);
    if (review_art == nullptr || buf == nullptr) {
        return;
    }
    int right = std::min(422, review_art_width);
    int bottom = std::min(433, review_art_height - 1);
    if (right <= 88 || bottom < 76) {
        return;
    }
    buf_to_buf(review_art + 76 * review_art_width + 88, right - 88, bottom - 76 + 1, review_art_width,
        buf + 76 * kAreaWidth + 88, kAreaWidth);
}

void review_name(unsigned char* buf, const char* name, int y, int rgb)
{
    char text[64];
    // Cuts a long name to fit: at most 63 characters are kept, and a name longer than 62 loses its
    // colon.
    std::snprintf(text, sizeof(text), "%s:", name);
    text_to_buf(buf + y * kAreaWidth + 88, text, 180, kAreaWidth, color(rgb));
}

// Redraws the whole list starting with entry first, and stops once the next free row lies beyond
// 406. Scrolling is therefore done by calling it again with another first.
void gdialog_review_display(int win, int first)
{
    unsigned char* buf = win_get_buf(win);
    if (buf == nullptr) {
        return;
    }
    review_restore(win);
    int y = 76;
    const char* player = critter_name(obj_dude);
    for (int i = first; i < curReviewSlot && i < GDIALOG_REVIEW_MAX; i++) {
        const ReviewEntry& entry = reviewList[i];
        review_name(buf, target_name(), y, kGreen);
        y += text_height() + 2;
        // Text sits 25 pixels further in than the names at column 88. The buffer pointer already
        // includes column 113, so the rectangle's left side serves to work out the width, 422 -
        // 113 = 309.
        TextRect rect{113, y, 422, 418};
        y = text_to_rect_func(buf + 113, &rect, review_text(entry.replyList, entry.replyNumber, entry.replyText),
            nullptr, text_height(), kAreaWidth, color(kReviewReply));
        // A reply with no recorded answer has no option part. The row is tested again here because
        // a long reply may already have filled the page.
        if (entry.optionList != GDIALOG_LIST_NONE && y <= 406) {
            review_name(buf, player != nullptr ? player : "", y, kReviewPlayer);
            y += text_height() + 2;
            rect = TextRect{113, y, 422, 418};
            y = text_to_rect_func(buf + 113, &rect,
                review_text(entry.optionList, entry.optionNumber, entry.optionText), nullptr, text_height(),
                kAreaWidth, color(kReviewOption));
        }
        if (y > 406) {
            break;
        }
    }
    win_draw(win);
}

} // namespace

// Centres the 640-wide area on the screen: at a width of 1024 it starts at (1024 - 640) / 2 = 192.
int gdialog_area_x()
{
    return (screenGetWidth() - kAreaWidth) / 2;
}

int gdialog_area_y()
{
    return (screenGetHeight() - kAreaHeight) / 2;
}

const char* gdialog_proto_message(int number)
{
    return proto_main_message(number);
}

// Draws wrapped text and returns the next free row, also left in rect->top. buffer must already
// point at column rect->left of row 0. With pageOffset, drawing starts at that character;
// afterwards it holds the first character that did not fit, or 0 once the text is finished, so
// repeated calls page through a long text and then start over.
int text_to_rect_func(unsigned char* buffer, TextRect* rect, const char* text, int* pageOffset, int lineHeight,
    int pitch, int color)
{
    int width = rect->right - rect->left;
    constexpr int kFirstIndent = 10;
    int start = pageOffset != nullptr ? *pageOffset : 0;
    int length = static_cast<int>(std::strlen(text));
    // An offset left over from a longer text would point past the end of this one, so it falls
    // back to the beginning.
    if (start < 0 || start > length) {
        start = 0;
    }
    std::string rest(text + start);
    size_t pos = 0;
    // The indent marks the start of the text, so a continued page begins flush left.
    bool first = start == 0;
    while (pos < rest.size()) {
        if (rect->top > rect->bottom - text_height()) {
            if (pageOffset != nullptr) {
                *pageOffset = start + static_cast<int>(pos);
            }
            return rect->top;
        }
        // Each line is fitted to the room it is drawn in: the first starts further in, and a line fitted to
        // the full width would lose its last letters at the edge.
        int x = first ? kFirstIndent : 0;
        // Bounded by the rectangle and by what is left of the buffer row. For the reply, 374 - 5 =
        // 369 pixels, so the first line has 359.
        int room = std::min(width - x, pitch - rect->left - x);
        std::string line = rest.substr(pos);
        size_t next = rest.size();
        if (text_width(line.c_str()) > room) {
            // The search begins at the second character, so a leading blank cannot produce an
            // empty line that makes no progress. If there is no blank, the rest is drawn as one
            // line limited to room, and the loop ends.
            size_t blank = line.find(' ', 1);
            if (blank != std::string::npos) {
                size_t chosen = blank;
                // Moves on to later blanks while the text before them is narrower than room. If
                // "one two" fits but "one two three" does not, chosen ends at 7 and the next line
                // starts at 8, with the blank itself dropped.
                for (size_t candidate = blank; candidate != std::string::npos
                     && text_width(line.substr(0, candidate).c_str()) < room;
                     candidate = line.find(' ', candidate + 1)) {
                    chosen = candidate;
                }
                line.resize(chosen);
                next = pos + chosen + 1;
                // The first blank was taken without measuring, so a single word wider than the
                // room shows up here. Drawing stops, and the page offset goes back to the start.
                if (text_width(line.c_str()) > room) {
                    debug_printf("\nError: display_msg: word too long!");
                    if (pageOffset != nullptr) {
                        *pageOffset = 0;
                    }
                    return rect->top;
                }
            }
        }
        int row = rect->top;
        // Rows above the buffer are skipped but still counted, so the lines after them keep their
        // places.
        if (room > 0 && row >= 0) {
            text_to_buf(buffer + row * pitch + x, line.c_str(), room, pitch, color);
        }
        first = false;
        rect->top += lineHeight;
        pos = next;
    }
    if (pageOffset != nullptr) {
        *pageOffset = 0;
    }
    return rect->top;
}

void demo_copy_title(int win)
{
    copy_back(win, "demo_copy_title");
}

void demo_copy_options(int win)
{
    copy_back(win, "demo_copy_options");
}

// Opens the screen. It returns -1 if a talk is already running and 0 without doing anything if the
// screen is already up; a hook may answer in its place. Everything changed here is undone in
// scr_dialogue_exit, so a new step usually needs a counterpart there.
int scr_dialogue_init(int head, int mood)
{
    int result;
    if (gdialog_call_hooked("scr_dialogue_init", head, mood, &result)) {
        return result;
    }
    if (dialogue_state == GDIALOG_STATE_TALK) {
        return -1;
    }
    if (gdialog_state == 1) {
        return 0;
    }
    anim_stop();
    boxesWereDisabled = disable_box_bar_win();
    // Saved before font 101 is chosen, because line heights and wrapping follow the current font.
    saved_font = text_curr();
    text_font(101);

    // The widths 379 and 393 are also passed as row lengths when reply and option text is drawn,
    // so a change here has to be made there too.
    dialogSetReplyWindow(135, 225, 379, 58, nullptr);
    dialogSetReplyColor(0.3f, 0.3f, 0.3f);
    dialogSetOptionWindow(127, 335, 393, 117, nullptr);
    dialogSetOptionColor(0.2f, 0.2f, 0.2f);
    dialogTitle(nullptr);
    dialogRegisterWinDrawCallbacks(demo_copy_title, demo_copy_options);

    grey_ramps();
    // Red, green and blue are packed five bits each; the same expression is repeated on closing to
    // release this table.
    light_BlendTable = getColorBlendTable(colorTable[17 << 10 | 17 << 5 | 17]);
    dark_BlendTable = getColorBlendTable(colorTable[21 << 10 | 21 << 5 | 11]);
    upperHighlight = lock_interface(kArtUpperHighlight, &upperHighlightKey, &upperHighlightWidth,
        &upperHighlightHeight);
    lowerHighlight = lock_interface(kArtLowerHighlight, &lowerHighlightKey, &lowerHighlightWidth,
        &lowerHighlightHeight);

    cycle_disable();
    mouseWasDisabled = false;
    if (gdDialogTurnMouseOff) {
        mouseWasDisabled = gmouse_is_enabled();
        gmouse_disable(0);
    }
    gmouse_3d_off();
    gmouse_set_cursor(1);
    text_object_reset();
    Object* target = gdialog_target();
    if (target != nullptr && pid_type(target->pid) != OBJ_TYPE_ITEM) {
        tile_scroll_to(target->tile, 2);
    }
    dialogue_state = GDIALOG_STATE_TALK;

    dialogueBackWindow = win_add(gdialog_area_x(), gdialog_area_y(), kAreaWidth, kAreaHeight, 256, WIN_DONT_RAISE);
    unsigned char* back = dialogueBackWindow != -1 ? win_get_buf(dialogueBackWindow) : nullptr;
    if (back != nullptr) {
        CacheEntry* key = nullptr;
        int width = 0;
        int height = 0;
        unsigned char* data = lock_interface(kArtBack, &key, &width, &height);
        if (data != nullptr) {
            buf_to_buf(data, std::min(width, kAreaWidth), std::min(height, kAreaHeight), width, back, kAreaWidth);
            art_ptr_unlock(key);
        }
        // At the start of a conversation drawing is left to create_panel, which shows the back
        // picture and the panel together.
        if (dialogue_just_started == 0) {
            win_draw(dialogueBackWindow);
        }
        // The pieces are copied while the buffer still holds nothing but the back picture, before
        // a panel or a head is drawn.
        bool pieces = true;
        for (int i = 0; i < 8; i++) {
            const PieceRect& r = backgrndRects[i];
            int w = r.right - r.left;
            int h = r.bottom - r.top;
            backgrndBufs[i] = static_cast<unsigned char*>(mem_malloc(static_cast<size_t>(w * h)));
            if (backgrndBufs[i] == nullptr) {
                pieces = false;
                break;
            }
            buf_to_buf(back + r.top * kAreaWidth + r.left, w, h, kAreaWidth, backgrndBufs[i], w);
        }
        // The panel and the head area depend on a full set of pieces. The head area starts at row
        // 14, column 126, the ring's upper left corner.
        if (pieces) {
            talk_to_create_dialogue_win();
            headWindowBuffer = back + 14 * kAreaWidth + 126;
        }
    }

    add_bk_process(head_bk);
    // With a talking head the background music stops altogether; without one it goes on at half
    // volume. musicWasStopped tells the closing code which of the two to reverse.
    if (head != -1) {
        talk_to_set_up_fidget(head, mood);
        gdialog_state = 1;
        gmouse_disable_scrolling();
        musicWasStopped = true;
        savedMusicVolume = -1;
        gsound_background_stop();
    } else {
        gdialog_head_clear_fidget();
        talk_to_display_frame(nullptr, 0);
        gdialog_state = 1;
        gmouse_disable_scrolling();
        musicWasStopped = false;
        savedMusicVolume = gsound_background_volume_get_set(gsound_background_volume_get() / 2);
    }
    gdialog_review_reset();
    gdDialogWentOff = true;
    return 0;
}

// Closes the screen and restores what opening it changed. It refuses with -1 while a switch to
// barter is under way, and returns 0 at once if the screen is not up.
int scr_dialogue_exit()
{
    int result;
    if (gdialog_call_hooked("scr_dialogue_exit", 0, 0, &result)) {
        return result;
    }
    if (dialogue_switch_mode == GDIALOG_SWITCH_BUILD_BARTER) {
        return -1;
    }
    if (gdialog_state != 1) {
        return 0;
    }
    gdialog_free_speech();
    gdialog_review_reset();
    remove_bk_process(head_bk);
    Object* target = gdialog_target();
    if (target != nullptr && pid_type(target->pid) != OBJ_TYPE_ITEM) {
        // If the player stands on another tile than when the talk began, the view centres on the
        // new tile instead of the remembered one.
        if (obj_dude != nullptr && gdPlayerTile != obj_dude->tile) {
            gdCenterTile = obj_dude->tile;
        }
        if (gdCenterTile != -1) {
            tile_scroll_to(gdCenterTile, 2);
        }
    }
    // The panel has to go while the back window still exists, because its slide copies rows from
    // that window's buffer.
    if (dialogueWindow != -1) {
        headWindowBuffer = nullptr;
        if (dialogue_state == GDIALOG_STATE_BARTER) {
            talk_to_destroy_barter_win();
        } else {
            talk_to_destroy_dialogue_win();
        }
    }
    headWindowBuffer = nullptr;
    if (dialogueBackWindow != -1) {
        win_delete(dialogueBackWindow);
        dialogueBackWindow = -1;
    }
    // Taken by reference so that each freed slot is also cleared; a later opening that gets no
    // back window then finds nulls.
    for (unsigned char*& piece : backgrndBufs) {
        if (piece != nullptr) {
            mem_free(piece);
            piece = nullptr;
        }
    }
    text_font(saved_font);
    gdialog_head_release();
    if (light_BlendTable != nullptr) {
        freeColorBlendTable(colorTable[17 << 10 | 17 << 5 | 17]);
        light_BlendTable = nullptr;
    }
    if (dark_BlendTable != nullptr) {
        freeColorBlendTable(colorTable[21 << 10 | 21 << 5 | 11]);
        dark_BlendTable = nullptr;
    }
    if (upperHighlightKey != nullptr) {
        art_ptr_unlock(upperHighlightKey);
        upperHighlightKey = nullptr;
        upperHighlight = nullptr;
    }
    if (lowerHighlightKey != nullptr) {
        art_ptr_unlock(lowerHighlightKey);
        lowerHighlightKey = nullptr;
        lowerHighlight = nullptr;
    }
    gdialog_state = 0;
    dialogue_state = GDIALOG_STATE_NONE;
    cycle_enable();
    gmouse_enable_scrolling();
    // Restarts stopped music, or sets back the earlier volume if it was only turned down.
    if (musicWasStopped) {
        gsound_background_restart_last(11);
    } else if (savedMusicVolume != -1) {
        gsound_background_volume_set(savedMusicVolume);
    }
    musicWasStopped = false;
    savedMusicVolume = -1;
    if (boxesWereDisabled) {
        enable_box_bar_win();
        boxesWereDisabled = false;
    }
    if (mouseWasDisabled) {
        gmouse_enable();
        mouseWasDisabled = false;
    }
    gmouse_3d_on();
    gdDialogWentOff = true;
    flush_all_input();
    return 0;
}

// Opens the talk panel, failing with -1 if it is already up or there is no back window. Clearing
// dialogue_just_started makes later openings slide in, such as the return from barter.
int talk_to_create_dialogue_win()
{
    if (dialogue_panel_up || dialogueBackWindow == -1) {
        return -1;
    }
    if (create_panel(kArtControlPanel, dialogue_just_started == 0) == -1) {
        return -1;
    }
    dialogue_just_started = 0;
    dialogue_panel_up = true;
    add_panel_button(593, 41, 14, 14, 96, 95, -1, talk_to_pressed_barter, false);
    add_panel_button(593, 116, 14, 14, 96, 95, -1, talk_to_pressed_about, false);
    add_panel_button(13, 154, 51, 29, 97, 98, -1, talk_to_pressed_review, true);
    // The buttons went into the window's buffer after the panel reached the screen.
    win_draw(dialogueWindow);
    return 0;
}

void talk_to_destroy_dialogue_win()
{
    if (!dialogue_panel_up) {
        return;
    }
    destroy_panel(kArtControlPanel);
    dialogue_panel_up = false;
}

// These buttons have no callbacks: a click gives the code 'm' or 't', the same as typing the
// letter.
int talk_to_create_barter_win()
{
    if (dialogueBackWindow == -1 || create_panel(kArtBarterPanel, true) == -1) {
        return -1;
    }
    add_panel_button(41, 163, 14, 14, 96, 95, 'm', nullptr, false);
    add_panel_button(584, 162, 14, 14, 96, 95, 't', nullptr, false);
    win_draw(dialogueWindow);
    return 0;
}

void talk_to_destroy_barter_win()
{
    // The objects are erased while the panel's window still exists, before it slides away.
    gdialog_barter_objects_erase();
    destroy_panel(kArtBarterPanel);
}

// Puts the saved ring back over whatever was drawn in the head area. It changes the back window's
// buffer but does not draw it on screen, so the caller has to do that.
void gdialog_draw_frame_pieces()
{
    unsigned char* back = dialogueBackWindow != -1 ? win_get_buf(dialogueBackWindow) : nullptr;
    if (back == nullptr) {
        return;
    }
    for (int i = 0; i < 8; i++) {
        const PieceRect& r = backgrndRects[i];
        if (backgrndBufs[i] != nullptr) {
            int w = r.right - r.left;
            trans_buf_to_buf(backgrndBufs[i], w, r.bottom - r.top, w, back + r.top * kAreaWidth + r.left,
                kAreaWidth);
        }
    }
}

bool gdialog_control_panel_up()
{
    return dialogue_panel_up;
}

// Shows one page of the reply. The offset in dialogBlock moves on with each call, so calling again
// gives the next page, and after the last page the first one returns.
void gDialogProcessReply()
{
    if (gReplyWin == -1) {
        return;
    }
    replyRect = reply_rect();
    demo_copy_title(gReplyWin);
    unsigned char* buf = win_get_buf(gReplyWin);
    text_to_rect_func(buf + replyRect.left, &replyRect, dialogBlock.replyText, &dialogBlock.pageOffset,
        text_height(), 379, color(kGreen));
    win_draw(gReplyWin);
}

// Draws the reply and lays out the options, then gives each drawn option a button. The text, top
// and button stored in the options here are what gDialogProcessHighlight works from later.
void gDialogProcessUpdate()
{
    replyRect = reply_rect();
    optionRect = option_rect();
    demo_copy_title(gReplyWin);
    demo_copy_options(gOptionWin);
    // With a message list the text is fetched afresh; otherwise replyText is used as it already
    // stands.
    if (dialogBlock.replyList > 0) {
        const char* text = scr_get_msg_str_speech(dialogBlock.replyList, dialogBlock.replyNumber, 1);
        if (text == nullptr) {
            text = gdialog_missing_text;
        }
        std::snprintf(dialogBlock.replyText, GDIALOG_MESSAGE_TEXT, "%s", text);
    }
    gDialogProcessReply();
    if (gOptionWin == -1) {
        return;
    }
    unsigned char* buf = win_get_buf(gOptionWin);
    int text_color = kGreen;
    int drawn = 0;
    for (int i = 0; i < gdNumOptions; i++) {
        // Options that no longer fit are left out, and drawn makes sure they get no button either.
        if (optionRect.top > optionRect.bottom - text_height()) {
            break;
        }
        DialogueOption& option = dialogBlock.options[i];
        char made[GDIALOG_MESSAGE_TEXT];
        const char* text = option_message(option, i, made, sizeof(made));
        // Skips literal options, whose returned pointer is option.text itself, because snprintf
        // must not copy a buffer onto itself.
        if (text != option.text) {
            std::snprintf(option.text, sizeof(option.text), "%s", text);
        }
        text_color = option_color(option.reaction, false, text_color);
        option.top = optionRect.top;
        text_to_rect_func(buf + optionRect.left, &optionRect, option.text, nullptr, text_height(), 393,
            color(text_color));
        optionRect.top += 2;
        drawn = i + 1;
    }
    // Buttons come in a second pass because a button's height depends on where the next option
    // starts, which is known only after all the text is placed.
    for (int i = 0; i < drawn; i++) {
        DialogueOption& option = dialogBlock.options[i];
        // The first button reaches up to the window's edge. With tops at 5 and 17 it covers rows 0
        // to 12, as 17 - 0 - 4 = 13, and the last one is 111 - 17 - 4 = 90 high.
        int top = i == 0 ? 0 : option.top;
        int next = i + 1 < drawn ? dialogBlock.options[i + 1].top : kOptionBottomRow;
        // The first options send the digit characters, so clicking the third gives '3' just like
        // pressing the key. Options beyond the keyed ones send a click code of their own.
        int release = i < GDIALOG_KEYED_OPTIONS ? '1' + i : GDIALOG_OPTION_CLICK + i;
        option.button = win_register_button(gOptionWin, 2, top, 379, std::max(1, next - top - 4),
            GDIALOG_OPTION_HOVER + i, GDIALOG_OPTION_LEAVE + i, -1, release, nullptr, nullptr, nullptr, 0);
        if (option.button == -1) {
            debug_printf("\nError: Can't create button!");
            continue;
        }
        win_register_button_sound_func(option.button, gsound_red_butt_press, gsound_red_butt_release);
    }
    win_draw(gReplyWin);
    win_draw(gOptionWin);
}

// Restores the background of rows top to bottom, both included, so 17 to 28 is 12 rows. It returns
// -1 and copies nothing if the area is empty or leaves the back picture.
int gDialogRefreshOptionsRect(int win, int top, int bottom)
{
    if (bottom < top) {
        debug_printf("\nError: gDialogRefreshOptionsRect: Invalid Rect (too many options)!");
        return -1;
    }
    if (win == -1 || dialogueBackWindow == -1) {
        return -1;
    }
    Rect win_rect;
    Rect back_rect;
    win_get_rect(win, &win_rect);
    win_get_rect(dialogueBackWindow, &back_rect);
    int width = std::min(392, win_width(win));
    int height = std::min(bottom, win_height(win) - 1) - top + 1;
    int x = win_rect.left - back_rect.left;
    int y = win_rect.top - back_rect.top + top;
    if (height <= 0 || x < 0 || y < 0 || x + width > kAreaWidth || y + height > kAreaHeight) {
        return -1;
    }
    buf_to_buf(win_get_buf(dialogueBackWindow) + y * kAreaWidth + x, width, height, kAreaWidth,
        win_get_buf(win) + top * win_width(win), win_width(win));
    return 0;
}

// Redraws one option in its lit or plain colour. The band is cleared first, so the text goes onto
// fresh background, and only that band is sent to the screen.
void gDialogProcessHighlight(int index, bool on)
{
    if (gOptionWin == -1 || index < 0 || index >= gdNumOptions) {
        return;
    }
    DialogueOption& option = dialogBlock.options[index];
    int bottom = option_band_bottom(index);
    if (gDialogRefreshOptionsRect(gOptionWin, option.top, bottom) == -1) {
        return;
    }
    int text_color = option_color(option.reaction, on, kGreen);
    // A local rectangle starting at the stored top wraps the text exactly as before, without
    // disturbing optionRect.
    TextRect rect{5, option.top, 388, 112};
    text_to_rect_func(win_get_buf(gOptionWin) + 5, &rect, option.text, nullptr, text_height(), 393,
        color(text_color));
    // The edges are inclusive: 0 to 391 is the same 392 columns that the refresh restored.
    Rect band{0, option.top, 391, bottom};
    win_draw_rect(gOptionWin, &band);
}

void gdialog_display_msg(const char* text)
{
    if (gReplyWin == -1) {
        debug_printf("\nError: Reply window doesn't exist!");
        return;
    }
    replyRect = reply_rect();
    demo_copy_title(gReplyWin);
    // A local offset keeps this message from moving the reply's own page position in dialogBlock.
    int offset = 0;
    text_to_rect_func(win_get_buf(gReplyWin) + replyRect.left, &replyRect, text != nullptr ? text : "", &offset,
        text_height(), 379, color(kGreen));
    win_show(gReplyWin);
    win_draw(gReplyWin);
}

void gdialog_show_windows(bool shown)
{
    for (int win : {gReplyWin, gOptionWin}) {
        if (win == -1) {
            continue;
        }
        if (shown) {
            win_show(win);
        } else {
            win_hide(win);
        }
    }
}

// Runs the review screen in a loop of its own and returns when it is closed. Speech is stopped
// first, and the head's background process is suspended until the loop ends.
void talk_to_pressed_review(int /*button*/, int /*code*/)
{
    gdialog_free_speech();
    int win = win_add(gdialog_area_x(), gdialog_area_y(), kAreaWidth, kAreaHeight, 256, WIN_MODAL | WIN_ON_TOP);
    if (win == -1) {
        debug_printf("\nError initializing review window!");
        return;
    }
    CacheEntry* key = nullptr;
    review_art = lock_interface(kArtReview, &key, &review_art_width, &review_art_height);
    if (review_art != nullptr) {
        buf_to_buf(review_art, std::min(review_art_width, kAreaWidth), std::min(review_art_height, kAreaHeight),
            review_art_width, win_get_buf(win), kAreaWidth);
    }
    CacheEntry* button_keys[6] = {};
    int button_key_count = 0;
    struct ReviewButton {
        int x, y, width, height, up, down, code;
    };
    const ReviewButton buttons[3] = {
        {475, 152, 35, 35, 89, 90, KEY_CODE_UP},
        {475, 191, 35, 37, 87, 88, KEY_CODE_DOWN},
        {499, 398, 82, 46, 91, 92, KEY_CODE_ESCAPE},
    };
    for (const ReviewButton& b : buttons) {
        unsigned char* images[2] = {};
        int arts[2] = {b.up, b.down};
        for (int k = 0; k < 2; k++) {
            int w = 0;
            int h = 0;
            // A failed lock does not advance the count, so its slot is reused. Three buttons with
            // two images each can fill at most the six slots.
            images[k] = lock_interface(arts[k], &button_keys[button_key_count], &w, &h);
            if (images[k] != nullptr) {
                // Counted before the size test, so that an image of the wrong size is still
                // unlocked at the end.
                button_key_count++;
                if (w != b.width || h < b.height) {
                    images[k] = nullptr;
                }
            }
        }
        if (images[0] == nullptr || images[1] == nullptr) {
            images[0] = nullptr;
            images[1] = nullptr;
        }
        // The buttons send key codes, so clicks and the arrow and Escape keys go through the same
        // tests in the loop.
        int button = win_register_button(win, b.x, b.y, b.width, b.height, -1, -1, -1, b.code, images[0],
            images[1], nullptr, BUTTON_TRANSPARENT);
        if (button != -1) {
            win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
        }
    }
    int old_font = text_curr();
    text_font(101);
    remove_bk_process(head_bk);

    int first = 0;
    gdialog_review_display(win, first);
    while (true) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // A request to quit the game also ends the loop; the flag is left set for the code that
        // called this.
        if (code == KEY_CODE_ESCAPE || game_user_wants_to_quit != 0) {
            break;
        }
        // first stays between 0 and the last entry: with three entries it can be 0, 1 or 2. The
        // page is redrawn only when it changes.
        if (code == KEY_CODE_UP && first > 0) {
            first--;
            gdialog_review_display(win, first);
        } else if (code == KEY_CODE_DOWN && first + 1 < curReviewSlot) {
            first++;
            gdialog_review_display(win, first);
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    add_bk_process(head_bk);
    text_font(old_font);
    // The window goes before its art is unlocked, since its buttons were registered with pointers
    // into that art.
    win_delete(win);
    for (int i = 0; i < button_key_count; i++) {
        art_ptr_unlock(button_keys[i]);
    }
    if (key != nullptr) {
        art_ptr_unlock(key);
    }
    review_art = nullptr;
    // Drops input left over from the review, so it does not reach the dialogue screen.
    flush_all_input();
}

} // namespace drovane
