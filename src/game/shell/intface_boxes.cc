// The interface bar's end-turn window of combat and the indicator strip above its left edge.
#include <cstdio>
#include <cstring>

#include "game/base/message.h"
#include "game/rules/critter.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface_local.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Draws the end-turn panel straight into the bar's pixel buffer, and builds the indicator strip as
// a window of its own above the bar. The panel hangs on endWindowOpen: opening draws the art,
// registers two buttons and leaves them disabled, and enabling or disabling them does nothing
// while it is closed. The strip has two stages: construct_box_bar_win renders the labels into bbox
// once, then refresh_box_bar_win picks boxes by the player's flags and composes a new window.
// box_status_flag holds the wish for the strip and outlives that window, so a later refresh can
// bring it back.
bool box_status_flag;

namespace {

// In bar pixels. The panel ends at 580 + 57 = 637 and 38 + 58 = 96, inside the 640 x 100 bar.
constexpr int END_X = 580;
constexpr int END_Y = 38;
constexpr int END_WIDTH = 57;
constexpr int END_HEIGHT = 58;

int endTurnButton = -1;
int endCombatButton = -1;
// Kept locked for as long as the buttons exist, since they are registered with pointers to these
// pixels.
IntfaceArt endTurnUp;
IntfaceArt endTurnDown;
IntfaceArt endCombatUp;
IntfaceArt endCombatDown;

constexpr int BOX_WIDTH = 130;
constexpr int BOX_HEIGHT = 21;
constexpr int BOX_ROWS = 3;

// The pixels in data are BOX_WIDTH x BOX_HEIGHT, owned by the row, and null until
// construct_box_bar_win allocates them.
struct IndicatorBox {
    int message;
    bool colored;
    unsigned char* data;
};

// The row order is the order on screen, left to right. refresh_box_bar_win names the rows by index
// (0 addicted, 1 sneaking, 2 level-up), so a reordering must be made there too.
IndicatorBox bbox[BOX_ROWS] = {
    {102, true, nullptr},
    {100, false, nullptr},
    {101, false, nullptr},
};
int bboxslot[4];

// Frame `frame` of the end-window animation (art 104) into the bar at the window's place.
void draw_end_frame(Art* art, int frame)
{
    unsigned char* data = art_frame_data(art, frame, 0);
    int width = art_frame_width(art, frame, 0);
    int height = art_frame_length(art, frame, 0);
    if (data == nullptr) {
        return;
    }
    // Clips larger art to the panel. The source pitch passed below stays the full frame width, or
    // the rows would shear.
    width = width < END_WIDTH ? width : END_WIDTH;
    height = height < END_HEIGHT ? height : END_HEIGHT;
    buf_to_buf(data, width, height, art_frame_width(art, frame, 0),
               interfaceBuffer + END_Y * INTFACE_WIDTH + END_X, INTFACE_WIDTH);
    win_draw_rect(interfaceWindow, &endWindowRect);
}

// Shows the frames from `first` towards `last`, one each 1000 / fps milliseconds.
void play_end_frames(Art* art, int first, int last)
{
    int fps = art_frame_fps(art);
    // At 10 fps a frame lasts 100 ms, the same as the fallback that avoids dividing by zero.
    uint32_t delay = fps > 0 ? 1000 / fps : 100;
    int step = last >= first ? 1 : -1;
    uint32_t shown = 0;
    bool any = false;
    int frame = first;
    while (true) {
        uint32_t now = get_time();
        // The first frame is drawn without waiting. A late frame restarts the clock from now, so a
        // slow pass delays the animation but skips no frame.
        if (!any || elapsed_tocks(now, shown) >= delay) {
            draw_end_frame(art, frame);
            shown = now;
            any = true;
            if (frame == last) {
                break;
            }
            frame += step;
        }
        gmouse_bk_process();
        renderPresent();
        // Sleep out the rest of the frame through the platform's wait rather than spinning on the clock.
        uint32_t waited = elapsed_tocks(get_time(), shown);
        if (waited < delay) {
            block_for_tocks(delay - waited);
        }
    }
}

void draw_end_lights(int num)
{
    IntfaceArt art;
    if (!intface_art_lock(num, &art)) {
        return;
    }
    int width = art.width < END_WIDTH ? art.width : END_WIDTH;
    int height = art.height < END_HEIGHT ? art.height : END_HEIGHT;
    trans_buf_to_buf(art.data, width, height, art.width, interfaceBuffer + END_Y * INTFACE_WIDTH + END_X,
                     INTFACE_WIDTH);
    win_draw_rect(interfaceWindow, &endWindowRect);
    intface_art_unlock(&art);
}

int register_end_button(int x, int y, int up, int down, int code, IntfaceArt* up_art, IntfaceArt* down_art)
{
    // On failure an art already locked stays in its slot; intface_end_buttons_release unlocks it
    // when the panel closes.
    if (!intface_art_lock(up, up_art) || !intface_art_lock(down, down_art)) {
        return -1;
    }
    int id = win_register_button(interfaceWindow, x, y, up_art->width, up_art->height, -1, -1, -1, code,
                                 up_art->data, down_art->data, nullptr, 0);
    if (id != -1) {
        win_register_button_disable(id, up_art->data, up_art->data, up_art->data);
        win_register_button_sound_func(id, gsound_med_butt_press, gsound_med_butt_release);
    }
    return id;
}

void delete_strip()
{
    if (bar_window != -1) {
        win_delete(bar_window);
        bar_window = -1;
    }
}

} // namespace

// Deletes the buttons before unlocking the art whose pixels they were given.
void intface_end_buttons_release()
{
    if (endTurnButton != -1) {
        win_delete_button(endTurnButton);
        endTurnButton = -1;
    }
    if (endCombatButton != -1) {
        win_delete_button(endCombatButton);
        endCombatButton = -1;
    }
    intface_art_unlock(&endTurnUp);
    intface_art_unlock(&endTurnDown);
    intface_art_unlock(&endCombatUp);
    intface_art_unlock(&endCombatDown);
}

void intface_end_window_open(bool animate)
{
    if (interfaceWindow == -1 || endWindowOpen) {
        return;
    }
    CacheEntry* key = nullptr;
    Art* art = art_ptr_lock(art_id(6, 104, 0, 0, 0), &key);
    if (art == nullptr) {
        return;
    }
    gsound_play_sfx_file("iciboxx1");
    // The last index: 5 frames give 4, while a single frame gives 0 and is drawn without
    // animation.
    int last = art_frame_max_frame(art) - 1;
    if (animate && last > 0) {
        play_end_frames(art, 0, last);
    } else {
        draw_end_frame(art, last > 0 ? last : 0);
    }
    art_ptr_unlock(key);
    // Set before the disable call below, which returns early while the panel counts as closed.
    endWindowOpen = true;
    endTurnButton = register_end_button(590, 43, 105, 106, ' ', &endTurnUp, &endTurnDown);
    endCombatButton = register_end_button(590, 65, 107, 108, 13, &endCombatUp, &endCombatDown);
    intface_end_buttons_disable();
}

void intface_end_window_close(bool animate)
{
    if (interfaceWindow == -1 || !endWindowOpen) {
        return;
    }
    // The buttons go first, so that none is left over the area while the closing frames are drawn.
    intface_end_buttons_release();
    CacheEntry* key = nullptr;
    Art* art = art_ptr_lock(art_id(6, 104, 0, 0, 0), &key);
    gsound_play_sfx_file("icibcxx1");
    if (art != nullptr) {
        int last = art_frame_max_frame(art) - 1;
        if (animate && last > 0) {
            play_end_frames(art, last, 0);
        } else {
            draw_end_frame(art, 0);
        }
        art_ptr_unlock(key);
    }
    endWindowOpen = false;
}

void intface_end_buttons_enable()
{
    if (!endWindowOpen) {
        return;
    }
    win_enable_button(endTurnButton);
    win_enable_button(endCombatButton);
    draw_end_lights(109);
    gsound_play_sfx_file("icombat2");
}

void intface_end_buttons_disable()
{
    if (!endWindowOpen) {
        return;
    }
    win_disable_button(endTurnButton);
    win_disable_button(endCombatButton);
    draw_end_lights(110);
    gsound_play_sfx_file("icombat1");
}

bool intface_end_window_is_open()
{
    return endWindowOpen;
}

int construct_box_bar_win()
{
    MessageList messages;
    message_init(&messages);
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "intrface.msg");
    if (!message_load(&messages, path)) {
        debug_printf("\nINTRFACE: Error indicator box messages! **\n");
        message_exit(&messages);
        return -1;
    }
    IntfaceArt box;
    // Art smaller than a box is refused, because the copy below reads a full 130 x 21 block from
    // it.
    if (!intface_art_lock(126, &box) || box.width < BOX_WIDTH || box.height < BOX_HEIGHT) {
        intface_art_unlock(&box);
        message_exit(&messages);
        debug_printf("\nINTRFACE: Error initializing indicator box graphics! **\n");
        return -1;
    }
    for (IndicatorBox& row : bbox) {
        row.data = static_cast<unsigned char*>(mem_malloc(BOX_WIDTH * BOX_HEIGHT));
        if (row.data == nullptr) {
            deconstruct_box_bar_win();
            intface_art_unlock(&box);
            message_exit(&messages);
            debug_printf("\nINTRFACE: Error initializing indicator box graphics! **");
            return -1;
        }
    }
    int old_font = text_curr();
    text_font(101);
    for (IndicatorBox& row : bbox) {
        buf_to_buf(box.data, BOX_WIDTH, BOX_HEIGHT, box.width, row.data, BOX_WIDTH);
        MessageListItem item;
        const char* text = getmsg(&messages, &item, row.message);
        int x = (BOX_WIDTH - text_width(text)) / 2;
        // Centres on 24 rows though the box has 21, which sets the text slightly low: a height of
        // 10 gives y = 7.
        int y = (24 - text_height()) / 2;
        x = x < 0 ? 0 : x;
        y = y < 0 ? 0 : y;
        int color = colorTable[row.colored ? 0x7C00 : 0x3E0];
        // Text that would run past the last row is left out, keeping writes inside the row's
        // buffer; a height of 20 gives 2 + 20 = 22 and is skipped.
        if (y + text_height() <= BOX_HEIGHT) {
            text_to_buf(row.data + y * BOX_WIDTH + x, text, BOX_WIDTH - x, BOX_WIDTH, color);
        }
    }
    text_font(old_font);
    intface_art_unlock(&box);
    message_exit(&messages);
    box_status_flag = true;
    if (interfaceWindow != -1 && !intfaceHidden) {
        refresh_box_bar_win();
    }
    return 0;
}

void deconstruct_box_bar_win()
{
    delete_strip();
    for (IndicatorBox& row : bbox) {
        mem_free(row.data);
        row.data = nullptr;
    }
}

void refresh_box_bar_win()
{
    // The null check covers a wish that is set before the boxes are built or after they are freed.
    if (interfaceWindow == -1 || !box_status_flag || intfaceHidden || bbox[0].data == nullptr) {
        delete_strip();
        return;
    }
    int count = 0;
    for (int& slot : bboxslot) {
        slot = -1;
    }
    if (is_pc_flag(PC_FLAG_SNEAKING)) {
        bboxslot[count++] = 1;
    }
    if (is_pc_flag(PC_FLAG_LEVEL_UP)) {
        bboxslot[count++] = 2;
    }
    if (is_pc_flag(PC_FLAG_ADDICTED)) {
        bboxslot[count++] = 0;
    }
    // Insertion sort into row order: sneaking and addicted arrive as 1, 0 and become 0, 1.
    for (int i = 1; i < count; i++) {
        for (int j = i; j > 0 && bboxslot[j - 1] > bboxslot[j]; j--) {
            int t = bboxslot[j];
            bboxslot[j] = bboxslot[j - 1];
            bboxslot[j - 1] = t;
        }
    }
    // The width depends on the count, so the window is made anew each time.
    delete_strip();
    if (count == 0) {
        return;
    }
    Rect bar;
    win_get_rect(interfaceWindow, &bar);
    bar_window = win_add(bar.left, bar.top - BOX_HEIGHT, 127 * count, BOX_HEIGHT, colorTable[0], 0);
    if (bar_window == -1) {
        return;
    }
    unsigned char* buf = win_get_buf(bar_window);
    int pitch = 127 * count;
    // Boxes advance by 127 pixels, not 130. The first loses its left 3 columns to fit.
    trans_buf_to_buf(bbox[bboxslot[0]].data + 3, 127, BOX_HEIGHT, BOX_WIDTH, buf, pitch);
    for (int i = 1; i < count; i++) {
        // Starts 3 pixels back, over the previous box's right edge. With two boxes the second
        // covers 124 to 253, exactly filling the 254 pitch.
        trans_buf_to_buf(bbox[bboxslot[i]].data, BOX_WIDTH, BOX_HEIGHT, BOX_WIDTH, buf + 127 * i - 3, pitch);
    }
    win_draw(bar_window);
}

bool enable_box_bar_win()
{
    // The previous wish is returned so that a caller can put it back afterwards.
    bool old = box_status_flag;
    box_status_flag = true;
    refresh_box_bar_win();
    return old;
}

bool disable_box_bar_win()
{
    bool old = box_status_flag;
    box_status_flag = false;
    refresh_box_bar_win();
    return old;
}

} // namespace drovane
