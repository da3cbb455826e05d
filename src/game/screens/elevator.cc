// The elevator panel: a modal panel above the interface bar with a button per floor and a gauge that runs to
// the floor chosen, answering the floor's map, elevation and tile.
#include "game/screens/elevator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fps_limiter.h"
#include "game/shell/gmouse.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

constexpr int ELEVATOR_KINDS = 12;
constexpr int MAX_FLOORS = 4;
constexpr int GAUGE_FRAMES = 13;
// Floor buttons send 500 plus the floor index, above the range of 1 to 499 that the panel reads as
// keys.
constexpr int FIRST_FLOOR_CODE = 500;

// Where a floor leads. A tile of -1 marks an unused slot in a kind with fewer than four floors.
struct ElevatorDestination {
    int map;
    int elevation;
    int tile;
};

// Each count matches the length of the kind's key string and its number of used destinations. None
// is below 2, so the divisions by floors - 1 are never by zero.
constexpr int btncnt[ELEVATOR_KINDS] = {4, 2, 3, 2, 3, 2, 3, 3, 3, 3, 3, 3};
// The position in the string gives the floor, not the digit itself: for kind 11 the key 4 picks
// floor 0 and 6 picks floor 2.
constexpr char keytable[ELEVATOR_KINDS][MAX_FLOORS + 1] = {"1234", "G1", "123", "34", "123", "34", "123", "346",
    "123", "123", "123", "456"};
// The panel art and its floor list art (-1 for none).
constexpr int intotal[ELEVATOR_KINDS][2] = {{143, -1}, {143, 150}, {144, -1}, {144, 145}, {146, -1}, {146, 147},
    {146, -1}, {146, 151}, {148, -1}, {148, -1}, {148, -1}, {146, 152}};
// Rows run in button order, with the floors of one map next to each other by rising elevation.
// current_floor depends on that when it adds the elevation to a map's first row.
constexpr ElevatorDestination retvals[ELEVATOR_KINDS][MAX_FLOORS] = {
    {{14, 0, 18940}, {14, 1, 18936}, {15, 0, 21340}, {15, 1, 21340}},
    {{13, 0, 20502}, {14, 0, 14912}, {0, 0, -1}, {0, 0, -1}},
    {{33, 0, 12498}, {33, 1, 20094}, {34, 0, 17312}, {0, 0, -1}},
    {{34, 0, 16140}, {34, 1, 16140}, {0, 0, -1}, {0, 0, -1}},
    {{31, 0, 14920}, {31, 1, 14920}, {32, 0, 12944}, {0, 0, -1}},
    {{32, 0, 24520}, {32, 1, 24520}, {0, 0, -1}, {0, 0, -1}},
    {{42, 0, 22526}, {42, 1, 22526}, {42, 2, 22526}, {0, 0, -1}},
    {{42, 2, 14086}, {43, 0, 14086}, {43, 2, 14086}, {0, 0, -1}},
    {{6, 0, 14104}, {6, 1, 22504}, {6, 2, 17312}, {0, 0, -1}},
    {{9, 0, 13704}, {9, 1, 23302}, {9, 2, 17308}, {0, 0, -1}},
    {{9, 0, 13704}, {9, 1, 23302}, {9, 2, 17308}, {0, 0, -1}},
    {{43, 0, 14130}, {43, 1, 14130}, {43, 2, 14130}, {0, 0, -1}},
};
// Travel sounds by (floors - 2) * 4 + distance.
const char* const sfxtable[12] = {"ERROR", "ELV1_1", "ERROR", "ERROR", "ERROR", "ELV1_2", "ELV1_1", "ERROR",
    "ERROR", "ELV1_3", "ELV2_3", "ELV1_1"};

// The order must match the list of art numbers in lock_images.
enum { IMAGE_DOWN, IMAGE_UP, IMAGE_GAUGE, IMAGE_PANEL, IMAGE_LIST, IMAGE_COUNT };

struct ElevatorImages {
    unsigned char* data[IMAGE_COUNT];
    CacheEntry* key[IMAGE_COUNT];
    int width[IMAGE_COUNT];
    int height[IMAGE_COUNT];
};

// Clears each entry after unlocking it, so a partly filled set can be released and a second call
// does nothing.
void release_images(ElevatorImages* images)
{
    for (int i = 0; i < IMAGE_COUNT; i++) {
        if (images->key[i] != nullptr) {
            art_ptr_unlock(images->key[i]);
        }
        images->key[i] = nullptr;
        images->data[i] = nullptr;
    }
}

// Expects a zeroed structure. A missing floor list then keeps a null pointer, and a failure
// partway releases only what was locked.
bool lock_images(int kind, ElevatorImages* images)
{
    const int nums[IMAGE_COUNT] = {141, 142, 149, intotal[kind][0], intotal[kind][1]};
    for (int i = 0; i < IMAGE_COUNT; i++) {
        if (nums[i] == -1) {
            continue;
        }
        images->data[i] = art_lock(art_id(OBJ_TYPE_INTERFACE, nums[i], 0, 0, 0), &images->key[i],
                                   &images->width[i], &images->height[i]);
        if (images->data[i] == nullptr) {
            release_images(images);
            return false;
        }
    }
    return true;
}

// Draws gauge frame f (clamped to the image's frames) at (121, 41) of the panel, cut to the panel.
void draw_gauge(const ElevatorImages& images, unsigned char* buf, int pitch, int panelHeight, int frame)
{
    frame = frame < 0 ? 0 : (frame >= GAUGE_FRAMES ? GAUGE_FRAMES - 1 : frame);
    int width = images.width[IMAGE_GAUGE];
    // The frames are stacked vertically in one image. If it were 60 wide and 260 tall, each frame
    // would have 20 rows and frame 2 would start 2400 bytes in.
    int rows = images.height[IMAGE_GAUGE] / GAUGE_FRAMES;
    int drawWidth = std::min(width, pitch - 121);
    int drawRows = std::min(rows, panelHeight - 41);
    if (drawWidth <= 0 || drawRows <= 0) {
        return;
    }
    unsigned char* src = images.data[IMAGE_GAUGE]
        + static_cast<size_t>(frame) * (width * images.height[IMAGE_GAUGE] / GAUGE_FRAMES);
    buf_to_buf(src, drawWidth, drawRows, width, buf + 41 * pitch + 121, pitch);
}

// The floor the car stands on: the entry of the current map and elevation where the kind has one. A floor
// outside the kind's list would point the gauge and the sound table past their ends, so it is held inside.
int current_floor(int kind, int map, int elevation)
{
    int floors = btncnt[kind];
    int current = elevation;
    for (int f = 0; f < MAX_FLOORS; f++) {
        if (retvals[kind][f].map == map) {
            // The map's first row plus the elevation gives the floor: for kind 0, map 15 at
            // elevation 1 gives 2 + 1 = 3. An unused or out-of-range row leaves the plain
            // elevation as the answer.
            int at = f + elevation;
            if (at >= 0 && at < MAX_FLOORS && retvals[kind][at].tile != -1) {
                current = at;
            }
            break;
        }
    }
    // Here map 42 has one row, for elevation 2. The sum above gives 0 + 2 = 2, so taking 2 away
    // yields floor 0. Map 43 at elevation 2 reaches the unused row 3 and keeps its elevation,
    // which is the correct floor 2.
    if (kind == 7 && map == 42) {
        current -= 2;
    }
    return current < 0 ? 0 : (current >= floors ? floors - 1 : current);
}

void restore(bool bkRunning)
{
    // Background processes restart only if they were running when the panel opened.
    if (bkRunning) {
        map_enable_bk_processes();
    }
    cycle_enable();
    gmouse_set_cursor(1);
}

} // namespace

// Takes the current place through the pointers and overwrites it with the chosen floor's. The
// result is -1 for a bad kind or when the art or window fails; cancelling returns 0 with the
// values untouched.
int elevator_select(int kind, int* map, int* elevation, int* tile)
{
    // The unsigned cast turns a negative kind into a large number, so one comparison rejects both
    // ends.
    if (static_cast<unsigned>(kind) >= ELEVATOR_KINDS) {
        return -1;
    }
    bool bkRunning = map_disable_bk_processes() != 0;
    cycle_disable();
    gmouse_set_cursor(1);
    gmouse_3d_off();
    gmouse_set_cursor(1);

    ElevatorImages images{};
    if (!lock_images(kind, &images)) {
        restore(bkRunning);
        return -1;
    }
    int panelWidth = images.width[IMAGE_PANEL];
    int panelHeight = images.height[IMAGE_PANEL];
    int win = win_add((screenGetWidth() - panelWidth) / 2, (screenGetHeight() - 101 - panelHeight) / 2, panelWidth,
                      panelHeight, 256, WIN_MODAL | WIN_DONT_RAISE);
    if (win == -1) {
        release_images(&images);
        restore(bkRunning);
        return -1;
    }
    unsigned char* buf = win_get_buf(win);
    buf_to_buf(images.data[IMAGE_PANEL], panelWidth, panelHeight, panelWidth, buf, panelWidth);
    // The list is laid over the panel's bottom left corner and cut to the panel's size.
    if (images.data[IMAGE_LIST] != nullptr) {
        int listWidth = std::min(images.width[IMAGE_LIST], panelWidth);
        int listHeight = std::min(images.height[IMAGE_LIST], panelHeight);
        buf_to_buf(images.data[IMAGE_LIST], listWidth, listHeight, images.width[IMAGE_LIST],
                   buf + (panelHeight - listHeight) * panelWidth, panelWidth);
    }

    int floors = btncnt[kind];
    // Both button images are read at the pressed image's size, so a smaller up image gets no button.
    bool buttonsFit = images.width[IMAGE_UP] >= images.width[IMAGE_DOWN]
        && images.height[IMAGE_UP] >= images.height[IMAGE_DOWN];
    for (int i = 0; i < floors && buttonsFit; i++) {
        int button = win_register_button(win, 13, 40 + 60 * i, images.width[IMAGE_DOWN], images.height[IMAGE_DOWN],
                                         -1, -1, -1, FIRST_FLOOR_CODE + i, images.data[IMAGE_UP],
                                         images.data[IMAGE_DOWN], nullptr, BUTTON_TRANSPARENT);
        if (button != -1) {
            win_register_button_sound_func(button, gsound_red_butt_press, nullptr);
        }
    }

    int current = current_floor(kind, *map, *elevation);
    debug_printf("\n the start elev level %d\n", current);
    // Gauge frames per floor, spreading floors over frames 0 to 12: 4 with four floors, 6 with
    // three, 12 with two.
    double gaugeStep = 12.0 / (floors - 1);
    draw_gauge(images, buf, panelWidth, panelHeight, static_cast<int>(gaugeStep * current));
    win_draw(win);

    int choice = -1;
    bool cancelled = false;
    while (choice == -1 && !cancelled) {
        sharedFpsLimiter.mark();
        int code = get_input();
        if (code >= FIRST_FLOOR_CODE && code < FIRST_FLOOR_CODE + floors) {
            choice = code - FIRST_FLOOR_CODE;
        } else if (code == KEY_CODE_ESCAPE) {
            cancelled = true;
        } else if (code >= 1 && code <= 499) {
            // Lower-case letters are folded to match the table, so g works like G for kind 1.
            int upper = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
            for (int f = 0; f < MAX_FLOORS && keytable[kind][f] != '\0'; f++) {
                if (upper == keytable[kind][f]) {
                    choice = f;
                    break;
                }
            }
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    // Picking the floor the car is already on skips the sound and the ride, but its destination is
    // still written below.
    if (choice != -1 && choice != current) {
        gsound_play_sfx_file(sfxtable[(floors - 2) * 4 + std::abs(choice - current)]);
        // Four floors give steps of 0.25 frame with a delay of 69, and three give one sixth of a
        // frame with a delay of 46.
        double step = (floors - 1) / 12.0;
        uint32_t delay = static_cast<uint32_t>(276.92307 * step);
        // The gauge moves by 1/K of a frame a step, K frames a floor: K * K steps a floor, counted whole so
        // that the sum of the steps cannot fall a step short of the floor or run past it.
        int distance = std::abs(choice - current);
        // With four floors this is 16 steps a floor, so a ride of two floors takes 32 steps of
        // 0.25 and moves the gauge 8 frames.
        int steps = 144 * distance / ((floors - 1) * (floors - 1));
        double start = gaugeStep * current;
        double direction = choice < current ? -1.0 : 1.0;
        for (int i = 1; i <= steps; i++) {
            uint32_t begin = get_time();
            // The last step uses the exact target, because a rounding error just below a whole
            // frame would be cut to the frame before it.
            double position = i == steps ? gaugeStep * choice : start + direction * step * i;
            draw_gauge(images, buf, panelWidth, panelHeight, static_cast<int>(position));
            win_draw(win);
            uint32_t elapsed = elapsed_time(begin);
            if (elapsed < delay) {
                block_for_tocks(delay - elapsed);
            }
            renderPresent();
            sharedFpsLimiter.throttle();
        }
        pause_for_tocks(200);
    }

    // The window goes first, since its buttons were given pointers to the images released next.
    win_delete(win);
    release_images(&images);
    restore(bkRunning);
    flush_all_input();
    if (choice != -1) {
        *map = retvals[kind][choice].map;
        *elevation = retvals[kind][choice].elevation;
        *tile = retvals[kind][choice].tile;
    }
    return 0;
}

} // namespace drovane
