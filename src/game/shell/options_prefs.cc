// The preferences screen: knobs, switches and sliders over the preference variables.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/rules/combat.h"
#include "game/shell/dbox_local.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/options.h"
#include "game/shell/options_local.h"
#include "game/shell/text_object.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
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

namespace {

// Runs the preferences screen as a modal loop over the shared preference values. do_preferences
// keeps a backup, points the file-wide screen at its local PrefScreen, and build then loads the
// art and texts, draws the rows and registers their buttons. The loop turns a code of 505 plus a
// row number into a knob click, a switch click or a slider drag; these change the preference in
// place and redraw through UpdateThing. Sliders take effect while the screen is still open, so
// leaving by cancel has to put the backup back and apply it again.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kTrackX = 384;
constexpr int kTrackRight = 603;  // the knob's last left edge
// Must stay kTrackRight - kTrackX (603 - 384 = 219). The text delay's factor of 43.8 is this span
// divided by its range of 5, so it changes along with the track.
constexpr int kTrackSpan = 219;
constexpr int kHiddenKnobRow = 4;
constexpr int kCheckBoxCode = 524;
constexpr int kSliderDragCode = 526;
constexpr int kDefaultsCode = 527;
constexpr int kDoneCode = 504;
constexpr int kCancelCode = 528;

// The order must match kArtIds, since build locks kArtIds[i] into art[i].
enum PrefArt { BACKGROUND, SLIDER, KNOB, SWITCH, CHECK_ON, CHECK_OFF, COVER, DRAG, BUTTON_UP, BUTTON_DOWN, ART_COUNT };
const int kArtIds[ART_COUNT] = {240, 241, 242, 243, 244, 245, 246, 247, 8, 9};

// Owns what the open screen holds. The destructor releases only what was really acquired, so build
// can return false at any step without cleaning up after itself.
struct PrefScreen {
    int window = -1;
    unsigned char* buffer = nullptr;
    DboxArt art[ART_COUNT];
    Art* knob = nullptr;  // the frames of the knob and of the switch
    CacheEntry* knob_handle = nullptr;
    Art* toggle = nullptr;
    CacheEntry* toggle_handle = nullptr;
    MessageList messages;
    bool messages_loaded = false;
    // Taken when the object is created, before build selects a font, so the destructor can give
    // the caller's font back.
    int old_font = text_curr();
    int check_box = -1;
    // Set by build from global variable 603. When false, row 4 has no heading, drawing or button,
    // and the COVER art lies over its place.
    bool show_fifth_knob = true;

    ~PrefScreen()
    {
        // The window goes before the art, so that its buttons do not outlive the pixel data they
        // were given.
        if (window != -1) {
            win_delete(window);
        }
        for (DboxArt& a : art) {
            dbox_unlock(&a);
        }
        if (knob_handle != nullptr) {
            art_ptr_unlock(knob_handle);
        }
        if (toggle_handle != nullptr) {
            art_ptr_unlock(toggle_handle);
        }
        if (messages_loaded) {
            message_exit(&messages);
        }
        text_font(old_font);
    }
};

// Null except while do_preferences runs. The drawing helpers use it unchecked, so it must be set
// before build is called; UpdateThing does check it.
PrefScreen* screen = nullptr;
// Set by a click on a row's button even if it hit no label or knob, by the check box and by the
// defaults button. It decides whether closing writes the configuration file.
bool changed = false;

int color()
{
    return colorTable[18979];
}

void print(const char* text, int x, int y)
{
    dbox_print(screen->buffer, kWidth, kHeight, text, x, y, color());
}

const char* message(int number)
{
    MessageListItem item;
    return getmsg(&screen->messages, &item, number);
}

// Restores a piece of the background.
void restore(int x, int y, int width, int height)
{
    // A rectangle that leaves the background art or the window is skipped whole, not cut, so
    // callers must pass one that fits completely.
    const DboxArt& bg = screen->art[BACKGROUND];
    if (x < 0 || y < 0 || x + width > bg.width || y + height > bg.height || x + width > kWidth
        || y + height > kHeight) {
        return;
    }
    // The two strides differ in origin: the source steps by the art's own width, the window by
    // kWidth.
    buf_to_buf(bg.data + y * bg.width + x, width, height, bg.width, screen->buffer + y * kWidth + x, kWidth);
}

// A frame of multi-frame art at (x, y), see-through, cut to the window.
void draw_frame(Art* art, int frame, int x, int y)
{
    if (art == nullptr) {
        return;
    }
    DboxArt view;
    view.data = art_frame_data(art, frame, 0);
    // A missing frame or size draws nothing, so a value without a matching frame leaves the row
    // without its knob.
    if (view.data == nullptr || art_frame_width_length(art, frame, 0, &view.width, &view.height) != 0) {
        return;
    }
    dbox_blit(view, screen->buffer, kWidth, kHeight, x, y, true);
}

// A knob's label: two lines when it holds a blank. Its width (of the wider line).
int label_width(const char* text)
{
    // Splits at the first blank only: "Very hard" measures "Very" and "hard", and further blanks
    // stay in the second line. print_label must split the same way, or the labels would no longer
    // fit the extents computed from this width.
    const char* blank = std::strchr(text, ' ');
    if (blank == nullptr) {
        return text_width(text);
    }
    char first[128];
    std::snprintf(first, sizeof(first), "%.*s", static_cast<int>(blank - text), text);
    int a = text_width(first);
    int b = text_width(blank + 1);
    return a > b ? a : b;
}

void print_label(const char* text, int x, int y)
{
    const char* blank = std::strchr(text, ' ');
    if (blank == nullptr) {
        print(text, x, y);
        return;
    }
    char first[128];
    std::snprintf(first, sizeof(first), "%.*s", static_cast<int>(blank - text), text);
    print(first, x, y);
    print(blank + 1, x, y + text_height());
}

double row_value(int row)
{
    switch (row) {
    case PREF_ROW_TEXT_DELAY:
        return preferences.text_delay;
    case PREF_ROW_BRIGHTNESS:
        return preferences.gamma_value;
    case PREF_ROW_MOUSE:
        return preferences.mouse_sens;
    default:
        // The rows of doubles have a null valuePtr, so each of them needs its own case above.
        return *btndat[row].valuePtr;
    }
}

void apply_volume(int row, int volume)
{
    switch (row) {
    case 13:
        gsound_set_master_volume(volume);
        break;
    case 14:
        gsound_background_volume_set(volume);
        break;
    case 15:
        gsound_set_sfx_volume(volume);
        break;
    case 16:
        gsound_speech_volume_set(volume);
        break;
    default:
        break;
    }
}

double clamp(double value, double low, double high, double fallback)
{
    // Comparisons with NaN are false, so without this test a NaN would pass through the range
    // check unchanged and reach the callers' conversions to int.
    if (std::isnan(value)) {
        return fallback;
    }
    return value < low ? low : value > high ? high : value;
}

// Labels start at the track's left edge, 384, and the last one ends at 624. That is the 240 pixel
// strip the callers restore first; text outside it would not be wiped.
void draw_slider_labels(int row)
{
    PreferenceRow& r = btndat[row];
    int y = r.knobY - 12;
    int n = r.positions;
    print(message(r.labelIds[0]), kTrackX, y);
    auto ends_at = [&](int id, int right) { print(message(id), right - text_width(message(id)), y); };
    if (n == 2) {
        ends_at(r.labelIds[1], 624);
    } else if (n == 3) {
        print(message(r.labelIds[1]), 502 - text_width(message(r.labelIds[1])) / 2, y);
        ends_at(r.labelIds[2], 624);
    } else if (n == 4) {
        print(message(r.labelIds[1]), 436 + text_width(message(r.labelIds[1])) / 2, y);
        ends_at(r.labelIds[2], 560);
        ends_at(r.labelIds[3], 624);
    }
}

} // namespace

// Redraws one row, and applies a slider's value at once.
void UpdateThing(int row)
{
    // Outside do_preferences there is no screen, and the call does nothing.
    if (screen == nullptr || row < 0 || row >= PREFERENCE_ROW_COUNT) {
        return;
    }
    text_font(101);
    PreferenceRow& r = btndat[row];
    if (row < PREF_FIRST_SWITCH) {
        // Drawing this row would restore bare background over the COVER art. Its minX and maxX
        // also stay unset here, which is why build skips its button.
        if (row == kHiddenKnobRow && !screen->show_fifth_knob) {
            return;
        }
        static const int kTops[5] = {66, 143, 222, 304, 382};
        static const int kDx[4] = {2, 25, 46, 46};
        static const int kDy[4] = {10, -4, 10, 31};
        // The labels and the knob are drawn see-through, so the old ones must be wiped first.
        restore(23, kTops[row], 160, 54);
        for (int i = 0; i < r.positions; i++) {
            const char* text = message(r.labelIds[i]);
            int width = label_width(text);
            int x = r.knobX + kDx[i];
            int y = r.knobY + kDy[i];
            // Label 0 ends at knobX + 2, label 1 is centred on knobX + 25, and labels 2 and 3
            // start at knobX + 46. minX comes from label 0; maxX is overwritten by each later
            // label, so the last one drawn sets it.
            if (i == 0) {
                x -= width;
                r.minX = static_cast<short>(x);
            } else if (i == 1) {
                x -= width / 2;
                r.maxX = static_cast<short>(x + width);
            } else {
                r.maxX = static_cast<short>(x + width);
            }
            print_label(text, x, y);
        }
        // The preference's value is used directly as the frame number of the knob art.
        draw_frame(screen->knob, *r.valuePtr, r.knobX, r.knobY);
        return;
    }
    if (row < PREF_FIRST_SLIDER) {
        static const int kTops[6] = {66, 133, 200, 264, 331, 397};
        restore(251, kTops[row - PREF_FIRST_SWITCH], 113, 34);
        const char* left = message(r.labelIds[0]);
        const char* right = message(r.labelIds[1]);
        r.minX = static_cast<short>(r.knobX + 4 - text_width(left));
        r.maxX = static_cast<short>(r.knobX + 21 + text_width(right));
        print(left, r.minX, r.knobY - 5);
        print(right, r.knobX + 21, r.knobY - 5);
        // Frame 0 belongs to the left label. On the first switch row the left label means 1, so
        // the value is flipped: 1 gives frame 0.
        int frame = row == PREF_FIRST_SWITCH ? 1 - *r.valuePtr : *r.valuePtr;
        draw_frame(screen->toggle, frame, r.knobX, r.knobY);
        return;
    }

    // Covers the labels, 12 pixels above the knob, as well as the track, so both are drawn anew
    // below.
    restore(kTrackX, r.knobY - 12, 240, 24);
    double x = kTrackX;
    switch (row) {
    case 11:
        preferences.combat_speed = static_cast<int>(clamp(preferences.combat_speed, 0, 50, 0));
        x = kTrackX + (preferences.combat_speed - r.minValue) * kTrackSpan / (r.maxValue - r.minValue);
        break;
    case PREF_ROW_TEXT_DELAY:
        preferences.text_delay = clamp(preferences.text_delay, 1.0, 6.0, 3.5);
        // Runs backwards: a delay of 6.0 puts the knob at the left end, 384, and 1.0 puts it at
        // 384 + 5 * 43.8 = 603.
        x = kTrackX + (6.0 - preferences.text_delay) * 43.8;
        text_object_set_base_delay(preferences.text_delay);
        // Derives the delay per line from the base delay: 1.0 gives 0, 3.5 gives 2.5 * 0.2 * 2 =
        // 1.0, and 6.0 gives 2.0.
        text_object_set_line_delay(clamp((preferences.text_delay - 1.0) * 0.2 * 2.0, 0.0, 2.0, 0.0));
        break;
    case PREF_ROW_BRIGHTNESS:
        preferences.gamma_value = clamp(preferences.gamma_value, GAMMA_MIN, GAMMA_MAX, GAMMA_MIN);
        colorGamma(preferences.gamma_value);
        x = kTrackX + (preferences.gamma_value - r.minValue) * kTrackSpan / (r.maxValue - r.minValue);
        break;
    case PREF_ROW_MOUSE:
        preferences.mouse_sens = clamp(preferences.mouse_sens, 1.0, 2.5, 1.0);
        mouse_set_sensitivity(preferences.mouse_sens);
        x = kTrackX + (preferences.mouse_sens - r.minValue) * kTrackSpan / (r.maxValue - r.minValue);
        break;
    default: {
        // Volumes run from 0 to 32767. On a row with that range, 22281 lands at 384 + 22281 * 219
        // / 32767, which is cut to pixel 532.
        int volume = static_cast<int>(clamp(*r.valuePtr, 0, 32767, 22281));
        apply_volume(row, volume);
        x = kTrackX + (volume - r.minValue) * kTrackSpan / (r.maxValue - r.minValue);
        break;
    }
    }
    dbox_blit(screen->art[SLIDER], screen->buffer, kWidth, kHeight, static_cast<int>(x), r.knobY, true);
    draw_slider_labels(row);
}

namespace {

// Gives the mouse position relative to the window, the coordinates in which the rows' knobX, minX
// and the rest are kept.
void pointer(int* x, int* y)
{
    mouse_get_position(x, y);
    Rect rect;
    win_get_rect(screen->window, &rect);
    *x -= rect.left;
    *y -= rect.top;
}

bool inside_circle(int x, int y, int cx, int cy, int radius)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The button's code tells only which row was clicked, so the pointer is read again to find the
// part. The dial steps the value by one and turns back at the ends: with three positions it goes
// 0, 1, 2, 1, 0. A label selects its position directly. A click between them changes nothing.
void click_knob(int row)
{
    PreferenceRow& r = btndat[row];
    int x = 0;
    int y = 0;
    pointer(&x, &y);
    int& value = *r.valuePtr;
    int last = r.positions - 1;
    bool hit = false;
    if (inside_circle(x, y, r.knobX + 23, r.knobY + 21, 16)) {
        if (r.direction == 0) {
            if (value >= last) {
                r.direction = 1;
                // At the last position the same click reverses and already steps back, so no click
                // is wasted at the end.
                value = last - 1;
            } else {
                value++;
            }
        } else if (value <= 0) {
            r.direction = 0;
            value = 1;
        } else {
            value--;
        }
        hit = true;
    } else {
        int h = text_height();
        int position = -1;
        if (y <= r.knobY && x > r.knobX + 8 && x <= r.knobX + 37) {
            position = 1;
            // Jumping to position 1 from a higher one makes the dial go on downwards; coming from
            // 0 the direction is kept.
            if (value != 0) {
                r.direction = 1;
            }
        } else if (y >= r.knobY + 10 && y <= r.knobY + 10 + h) {
            if (x >= r.minX && x <= r.knobX) {
                position = 0;
            } else if (r.positions >= 3 && x >= r.knobX + 46 && x <= r.maxX) {
                position = 2;
                // Position 2 counts upwards, so on a four-position knob the next dial click
                // reaches 3; with three positions the dial turns back by itself.
                r.direction = 0;
            }
        }
        // Tested apart from the chain above because only four-position knobs have this label. It
        // allows two lines of text in height.
        if (r.positions == 4 && y >= r.knobY + 31 && y <= r.knobY + 31 + 2 * h && x >= r.knobX + 46 && x <= r.maxX) {
            position = 3;
            r.direction = 1;
        }
        if (position != -1) {
            value = position;
            hit = true;
        }
    }
    if (hit) {
        gsound_play_sfx_file("ib3p1xx1");
        // Separates the press sound from the release sound. The redraw follows the wait, so the
        // knob turns with the second sound.
        block_for_tocks(70);
        gsound_play_sfx_file("ib3lu1x1");
        UpdateThing(row);
        win_draw(screen->window);
    }
}

void click_switch(int row)
{
    PreferenceRow& r = btndat[row];
    int x = 0;
    int y = 0;
    pointer(&x, &y);
    int& value = *r.valuePtr;
    // The left label means off, but on the combat messages row it means the long messages (1).
    int left = row == PREF_FIRST_SWITCH ? 1 : 0;
    bool hit = false;
    // The knob flips the value wherever it stands, while the labels set a fixed one, so clicking
    // the label already chosen leaves the value as it was.
    if (inside_circle(x, y, r.knobX + 11, r.knobY + 12, 10)) {
        value = 1 - value;
        hit = true;
    } else if (y >= r.knobY - 5 && y <= r.knobY - 3 + text_height()) {
        if (x >= r.minX && x <= r.knobX) {
            value = left;
            hit = true;
        } else if (x >= r.knobX + 22 && x <= r.maxX) {
            value = 1 - left;
            hit = true;
        }
    }
    if (hit) {
        gsound_play_sfx_file("ib2p1xx1");
        block_for_tocks(70);
        gsound_play_sfx_file("ib2lu1x1");
        UpdateThing(row);
        win_draw(screen->window);
    }
}

// Brightness, mouse and volumes take effect during the drag. Combat speed and text delay are just
// stored here; the UpdateThing call after the drag hands the text delay on.
void store_slider(int row, double value)
{
    PreferenceRow& r = btndat[row];
    switch (row) {
    case 11:
        preferences.combat_speed = static_cast<int>(value);
        break;
    case PREF_ROW_TEXT_DELAY:
        // Mirrors the slider within 1 to 6: a value of 1 at the left end stores a delay of 6.0,
        // and 6 at the right end stores 1.0. The drawing formula with 6.0 - text_delay relies on
        // this.
        preferences.text_delay = 7.0 - value;
        break;
    case PREF_ROW_BRIGHTNESS:
        preferences.gamma_value = value;
        colorGamma(value);
        break;
    case PREF_ROW_MOUSE:
        preferences.mouse_sens = value;
        mouse_set_sensitivity(value);
        break;
    default:
        *r.valuePtr = static_cast<int>(value);
        apply_volume(row, *r.valuePtr);
        break;
    }
}

// Must agree with the position UpdateThing draws, or the knob would jump when a drag begins.
int knob_x(int row)
{
    PreferenceRow& r = btndat[row];
    if (row == PREF_ROW_TEXT_DELAY) {
        return static_cast<int>(kTrackX + (6.0 - preferences.text_delay) * 43.8);
    }
    return static_cast<int>(kTrackX + (row_value(row) - r.minValue) * kTrackSpan / (r.maxValue - r.minValue));
}

// Holds control until the left button is released or the game is to quit, so the loop in
// do_preferences stands still meanwhile and this one must present the frames itself.
void drag_slider(int row)
{
    PreferenceRow& r = btndat[row];
    gsound_play_sfx_file("ib1p1xx1");
    int knob = knob_x(row);
    auto draw_track = [&](int image) {
        // Wipes only the 12 pixel high track, so the labels above it survive the many redraws.
        restore(kTrackX, r.knobY, 240, 12);
        dbox_blit(screen->art[image], screen->buffer, kWidth, kHeight, knob, r.knobY, true);
    };
    draw_track(DRAG);
    win_draw(screen->window);
    int speech_wait = 0;
    for (int pass = 0;; pass++) {
        // The returned code is dropped: keys pressed during a drag do not reach the screen's own
        // loop.
        get_input();
        uint32_t start = get_time();
        if ((mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_UP) != 0 || game_user_wants_to_quit != 0) {
            break;
        }
        int x = 0;
        int y = 0;
        pointer(&x, &y);
        // The knob stays put while the pointer is over its middle and otherwise moves to x - 6.
        // With the knob at 400, pointers from 406 to 413 leave it, 420 moves it to 414 and 400
        // moves it to 394. The result is held between 384 and 603.
        if (x > knob + 13) {
            knob = x - 6 > kTrackRight ? kTrackRight : x - 6;
        } else if (x <= knob + 5) {
            knob = x - 6 < kTrackX ? kTrackX : x - 6;
        }
        // The inverse of knob_x for the linear rows: 384 gives minValue and 603 gives maxValue.
        double value = r.minValue + (knob - kTrackX) * (r.maxValue - r.minValue) / kTrackSpan;
        store_slider(row, value);
        if (row >= 13 && row <= 16) {
            restore(kTrackX, r.knobY - 12, 240, 12);
            draw_slider_labels(row);
        }
        // Lets the player hear the effects volume, on every eighth pass so that the samples do not
        // pile up.
        if (row == 15 && pass % 8 == 0) {
            gsound_play_sfx_file("butin1");
        }
        // Plays a speech sample at the new volume, then lets 40 passes go by before the next one.
        // The first pass plays at once.
        if (row == 16) {
            if (speech_wait > 0) {
                speech_wait--;
            } else {
                gsound_speech_play("narrator\\options", 12, 13, 15);
                speech_wait = 40;
            }
        }
        draw_track(DRAG);
        win_draw(screen->window);
        uint32_t spent = elapsed_time(start);
        // Holds a pass to at least 34 tocks, which also paces the two sample sounds. The test must
        // come before the subtraction: both are unsigned, and 34 - spent would wrap to a huge
        // wait.
        if (spent < 34) {
            block_for_tocks(34 - spent);
        }
        renderPresent();
    }
    gsound_play_sfx_file("ib1lu1x1");
    // Draws the normal knob in place of the DRAG image and clamps and applies the final value.
    UpdateThing(row);
    win_draw(screen->window);
    renderPresent();
}

void set_defaults()
{
    options_set_defaults();
    // Redrawing the rows is also what applies the default volumes, brightness, mouse and text
    // delays.
    for (int row = 0; row < PREFERENCE_ROW_COUNT; row++) {
        UpdateThing(row);
    }
    // The check box is not a row, so its picture must be set by hand; otherwise its next click
    // would flip the preference out of step with what is shown.
    win_set_button_rest_state(screen->check_box, preferences.player_speedup != 0, 0);
    win_draw(screen->window);
    changed = true;
}

// Expects screen to point at s already, because message, print and UpdateThing work through it.
// False means the screen cannot open; what was acquired by then stays in s for the destructor.
bool build(PrefScreen& s)
{
    for (int i = 0; i < ART_COUNT; i++) {
        if (!dbox_lock(kArtIds[i], &s.art[i])) {
            return false;
        }
    }
    s.knob = art_ptr_lock(art_id(OBJ_TYPE_INTERFACE, 242, 0, 0, 0), &s.knob_handle);
    s.toggle = art_ptr_lock(art_id(OBJ_TYPE_INTERFACE, 243, 0, 0, 0), &s.toggle_handle);
    if (s.knob == nullptr || s.toggle == nullptr) {
        return false;
    }
    if (!message_init(&s.messages)) {
        return false;
    }
    char path[64];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "options.msg");
    if (!message_load(&s.messages, path)) {
        // messages_loaded is still false here, so the destructor would not free the list.
        message_exit(&s.messages);
        return false;
    }
    s.messages_loaded = true;
    s.window = win_add((screenGetWidth() - kWidth) / 2, (screenGetHeight() - kHeight) / 2, kWidth, kHeight,
                       WIN_COLOR_BACKGROUND, WIN_MODAL | WIN_DONT_RAISE);
    if (s.window == -1) {
        return false;
    }
    s.buffer = win_get_buf(s.window);
    dbox_blit(s.art[BACKGROUND], s.buffer, kWidth, kHeight, 0, 0, false);
    s.show_fifth_knob = game_get_global_var(603) != 0;

    text_font(104);
    print(message(100), 74, 10);
    text_font(103);
    static const int kKnobHeads[5] = {48, 125, 203, 286, 363};
    int knob_heads = 5;
    if (!s.show_fifth_knob) {
        dbox_blit(s.art[COVER], s.buffer, kWidth, kHeight, 0, 356, false);
        knob_heads = 4;
    }
    for (int i = 0; i < knob_heads; i++) {
        // Headings are numbered in row order: 101 to 105 for the knobs, 106 to 111 for the
        // switches, 112 to 119 for the sliders. Those of the knobs are centred on x = 99.
        const char* text = message(101 + i);
        print(text, 99 - text_width(text) / 2, kKnobHeads[i]);
    }
    static const int kSwitchHeads[6] = {49, 116, 181, 247, 313, 380};
    for (int i = 0; i < 6; i++) {
        const char* text = message(106 + i);
        print(text, 206, kSwitchHeads[i]);
    }
    static const int kSliderHeads[8] = {19, 94, 165, 216, 268, 319, 369, 420};
    for (int i = 0; i < 8; i++) {
        const char* text = message(112 + i);
        print(text, 384, kSliderHeads[i]);
    }
    print(message(120), 43, 449);
    print(message(4), 169, 449);
    print(message(121), 283, 449);
    text_font(101);
    print(message(122), 405, 72);

    // Must come before the buttons are registered: drawing finds the minX and maxX that give the
    // knob and switch buttons their place and width.
    for (int row = 0; row < PREFERENCE_ROW_COUNT; row++) {
        UpdateThing(row);
    }

    for (int row = 0; row < PREFERENCE_ROW_COUNT; row++) {
        PreferenceRow& r = btndat[row];
        int button = -1;
        if (row < PREF_FIRST_SWITCH) {
            if (row == kHiddenKnobRow && !s.show_fifth_knob) {
                continue;
            }
            button = win_register_button(s.window, r.minX, r.knobY - 4, r.maxX - r.minX, 48, -1, -1, -1, 505 + row,
                                         nullptr, nullptr, nullptr, BUTTON_TRANSPARENT);
        } else if (row < PREF_FIRST_SLIDER) {
            button = win_register_button(s.window, r.minX, r.knobY - 5, r.maxX - r.minX, 28, -1, -1, -1, 505 + row,
                                         nullptr, nullptr, nullptr, BUTTON_TRANSPARENT);
        } else {
            // The row code sits in a different slot than for knobs and switches, because
            // drag_slider has to start while the mouse button is still held. The other slots send
            // kSliderDragCode, which the main loop ignores.
            button = win_register_button(s.window, kTrackX, r.knobY - 12, 240, 23, kSliderDragCode,
                                         kSliderDragCode, 505 + row, kSliderDragCode, nullptr, nullptr, nullptr,
                                         BUTTON_TRANSPARENT);
        }
        if (button == -1) {
            return false;
        }
    }

    const DboxArt& on = s.art[CHECK_ON];
    const DboxArt& off = s.art[CHECK_OFF];
    // One button size serves both pictures, so the checked and unchecked art must be equally
    // large, and the box must lie inside the window.
    if (!dbox_fits(383, 68, off.width, off.height, kWidth, kHeight) || on.width != off.width
        || on.height != off.height) {
        return false;
    }
    // The code is sent for both changes of the toggle, so each one flips player_speedup once.
    s.check_box = win_register_button(s.window, 383, 68, off.width, off.height, -1, -1, kCheckBoxCode,
                                      kCheckBoxCode, off.data, on.data, nullptr,
                                      BUTTON_TOGGLE | BUTTON_TOGGLE_ON_PRESS | BUTTON_TRANSPARENT);
    if (s.check_box == -1) {
        return false;
    }
    win_set_button_rest_state(s.check_box, preferences.player_speedup != 0, 0);
    win_register_button_sound_func(s.check_box, gsound_med_butt_press, gsound_med_butt_press);

    const DboxArt& up = s.art[BUTTON_UP];
    const DboxArt& down = s.art[BUTTON_DOWN];
    const int kButtons[3][3] = {{23, 450, kDefaultsCode}, {148, 450, kDoneCode}, {263, 450, kCancelCode}};
    for (const auto& b : kButtons) {
        if (!dbox_fits(b[0], b[1], up.width, up.height, kWidth, kHeight)) {
            return false;
        }
        int button = win_register_button(s.window, b[0], b[1], up.width, up.height, -1, -1, -1, b[2], up.data,
                                         down.data, nullptr, BUTTON_TRANSPARENT);
        if (button == -1) {
            return false;
        }
        win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
    }
    win_draw(s.window);
    return true;
}

} // namespace

void do_preferences()
{
    // Taken before anything can change a preference, since cancel restores the whole set from it.
    PreferenceValues backup = preferences;
    PrefScreen s;
    screen = &s;
    changed = false;
    if (!build(s)) {
        debug_printf("\nPREFERENCE MENU: Error loading preference dialog data!\n");
        screen = nullptr;
        return;
    }

    bool done = false;
    bool cancel = false;
    while (!done) {
        sharedFpsLimiter.mark();
        int code = get_input();
        if (game_user_wants_to_quit != 0) {
            // Leaving because the game quits counts as a cancel, so changes made on this screen
            // are not kept.
            code = kCancelCode;
        }
        if (kb_is_quit_key(code)) {
            game_quit_with_confirm();
        }
        switch (code) {
        case 'P':
        case 'p':
        case 13:
            // The keys have no button to click, so the press sound is played here before going on
            // as the done button does.
            gsound_play_sfx_file("ib1p1xx1");
            [[fallthrough]];
        case kDoneCode:
            done = true;
            break;
        case kCancelCode:
        case 27:
            done = true;
            cancel = true;
            break;
        case kDefaultsCode:
            set_defaults();
            break;
        case '+':
        case '=':
            options_gamma_step(true);
            break;
        case '-':
        case '_':
            options_gamma_step(false);
            break;
        case 390:
            dump_screen();
            break;
        case kCheckBoxCode:
            preferences.player_speedup = 1 - preferences.player_speedup;
            changed = true;
            break;
        default:
            // Row codes run from 505 to 523, right below kCheckBoxCode at 524. A twentieth row
            // would share that code and toggle the check box instead.
            if (code >= 505 && code < 505 + PREFERENCE_ROW_COUNT) {
                int row = code - 505;
                if (row < PREF_FIRST_SWITCH) {
                    click_knob(row);
                } else if (row < PREF_FIRST_SLIDER) {
                    click_switch(row);
                } else {
                    drag_slider(row);
                }
                changed = true;
            }
            break;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    if (cancel) {
        preferences = backup;
        // Sliders were applied while being moved, so restoring the values is not enough; volumes,
        // brightness and the rest must be applied again.
        JustUpdate();
    }
    // After a cancel this writes the restored values, because the backup has already been copied
    // back.
    if (changed) {
        SavePrefs(true);
        JustUpdate();
        combat_highlight_change();
    }
    // Cleared before s is destroyed at the end of the function, so that a later UpdateThing does
    // not reach a dead screen.
    screen = nullptr;
    flush_all_input();
}

} // namespace drovane
