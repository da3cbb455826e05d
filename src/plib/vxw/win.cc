// Window records, stacking, start-up and shut-down of the window system, and button dispatch.
#include "plib/vxw/win.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat.h"
#include "plib/vxw/button.h"
#include "plib/vxw/press.h"
#include "plib/vxw/win_internal.h"
#include "plib/vxw/win_menu.h"

namespace drovane {

// Keeps the stack of windows that make up the screen, from window 0 (the screen itself, with no
// buffer of its own) at the bottom to the front window last. Callers hold ids; VXW_find turns an
// id into a record, and opening, deleting or raising a window updates both tables together so that
// lookup stays true. win_init must succeed first, since the flag it sets gates window lookup and
// creation and button dispatch, and win_exit tears everything down again. Button and menu dispatch
// walk the stack from the front and stop at a modal window. The system error box and its text
// wrapping also work before start-up.
Window* window[WIN_MAX];
// The reverse of window[]: the stack position of each id, or -1 for a free id. For each open
// window, window[window_index[id]]->id == id, so code that moves a record in one table must update
// the other.
int window_index[WIN_MAX];
// Counts window 0 too; entries 0 to num_windows - 1 of window[] are in use.
int num_windows;
int window_flags;
int bk_color;
bool VXW_win_init_flag;
unsigned char* screen_buffer;
bool buffering;
bool doing_refresh_all;
int last_button_winID = -1;

static VideoResetFunc video_reset;
static bool in_win_exit;
static bool exit_registered;

// Width in pixels of the screen the box shows on: the window's, else the first; 0 when unknown.
static int error_box_screen_width()
{
    // Before the window system is up video may not be started yet; it is started for the question only.
    bool started_here = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (started_here) {
        // Drivers tried on the way may complain; the box (or standard error) says what matters.
        int saved_stderr = compat_stderr_silence();
        // The result is tested only after standard error is restored, so the failure return does
        // not leave it silenced.
        int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
        compat_stderr_restore(saved_stderr);
        if (rc != 0) {
            return 0;
        }
    }
    // A failed index lookup is negative and leaves the width at 0, which win_error_box_columns
    // takes as unknown.
    int display = gSdlWindow != nullptr ? SDL_GetWindowDisplayIndex(gSdlWindow) : 0;
    SDL_Rect bounds{};
    int width = 0;
    if (display >= 0
        && (SDL_GetDisplayUsableBounds(display, &bounds) == 0 || SDL_GetDisplayBounds(display, &bounds) == 0)) {
        width = bounds.w;
    }
    // Only a subsystem started here is shut down, and only after the bounds have been read from
    // it.
    if (started_here) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return width;
}

// Where no message box can be shown (no display), the text still reaches the player on standard error.
static void default_error_box(const char* text)
{
    // Only the box gets the wrapped copy; standard error gets the text as it came.
    std::string lines = win_wrap_text(text, win_error_box_columns(error_box_screen_width()));
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, nullptr, lines.c_str(), nullptr) != 0)
        std::fprintf(stderr, "%s\n", text);
}

static SystemErrorBoxFunc error_box = default_error_box;

int win_screen_width()
{
    // Edges are inclusive, hence the added 1: 0 to 639 is 640 pixels.
    return scr_size.right - scr_size.left + 1;
}

int win_screen_height()
{
    return scr_size.bottom - scr_size.top + 1;
}

bool win_clip_to_window(const Window* w, const Rect* r, Rect* out)
{
    // rect_inside_bound reports success as 0, which becomes true here; out then holds the part of
    // r inside the window.
    return rect_inside_bound(r, &w->rect, out) == 0;
}

static void free_window(Window* w)
{
    // Releases only what the record owns. The stack tables still point to it afterwards, so the
    // caller has to take it out of them.
    mem_free(w->buf);
    mem_free(w->menu);
    Button* b = w->button_list;
    while (b != nullptr) {
        // The link is read before the delete, because the button cannot be used after it.
        Button* next = b->next;
        VXW_delete_button(b);
        b = next;
    }
    mem_free(w);
}

static void fail_after_mode()
{
    // Undoes the steps of win_init that follow a successful mode start, so that a failed start-up
    // can be tried again.
    if (video_reset != nullptr) {
        video_reset();
    }
    mem_free(screen_buffer);
    screen_buffer = nullptr;
    // Later start-ups would otherwise find the text layer still up and fail.
    VXW_text_exit();
}

int win_init(VideoModeFunc mode, VideoResetFunc /*reset*/, int flags)
{
    if (VXW_win_init_flag) {
        return WIN_ERR_ALREADY_UP;
    }

    for (int i = 0; i < WIN_MAX; i++) {
        // Marks each id as free; win_add searches for this value.
        window_index[i] = -1;
    }

    // A database opened earlier by the caller is kept; one is opened here only when there is none,
    // since the colour files are read through it.
    if (db_total() == 0) {
        if (db_init(nullptr, nullptr, "", 1) == DB_INVALID) {
            return WIN_ERR_DATABASE;
        }
    }

    if (VXW_text_init() == -1) {
        return WIN_ERR_TEXT;
    }

    reset_mode();
    video_reset = VXW95_reset_mode;

    // A null mode function counts as a mode that failed to start.
    int rc = mode != nullptr ? mode() : -1;
    if (rc == -1) {
        video_reset();
        VXW_text_exit();
        return WIN_ERR_MODE;
    }
    if (rc == WIN_ERR_MODE_SPECIAL) {
        return rc;
    }

    if ((flags & 0x1) != 0) {
        // Has to follow the mode start, which sets the scr_size these dimensions come from.
        screen_buffer = static_cast<unsigned char*>(
            mem_malloc(static_cast<size_t>(win_screen_width()) * static_cast<size_t>(win_screen_height())));
        if (screen_buffer == nullptr) {
            fail_after_mode();
            return WIN_ERR_MEMORY;
        }
    }

    buffering = false;
    doing_refresh_all = false;

    // The file and memory callbacks must be in place before initColors, which loads the colour
    // tables through them.
    colorInitIO(colorOpen, colorRead, colorClose);
    colorRegisterAlloc(mem_malloc, mem_realloc, mem_free);
    if (!initColors()) {
        // Start-up goes on with the tables as they are; only a machine out of memory stops here.
        void* scratch = mem_malloc(768);
        if (scratch == nullptr) {
            fail_after_mode();
            return WIN_ERR_MEMORY;
        }
        mem_free(scratch);
    }

    VXW_debug_init();

    if (VXW_input_init(flags) == -1) {
        return WIN_ERR_INPUT;
    }

    VXW_intr_init();

    Window* w = static_cast<Window*>(mem_malloc(sizeof(Window)));
    if (w == nullptr) {
        fail_after_mode();
        return WIN_ERR_MEMORY;
    }
    // Zeroing leaves window 0 with no buffer, buttons or menu bar. Its rectangle is the whole
    // screen, so the lowest entry of the stack covers each point on it.
    std::memset(w, 0, sizeof(*w));
    w->id = 0;
    w->flags = 0;
    w->rect = scr_size;
    w->width = win_screen_width();
    w->height = win_screen_height();
    w->trans_b2b = trans_buf_to_buf;
    window[0] = w;

    num_windows = 1;
    VXW_win_init_flag = true;
    window_index[0] = 0;
    bk_color = 0;
    window_flags = flags;
    win_no_texture();

    // The handler outlives win_exit, so starting the window system again must not register it a
    // second time.
    if (!exit_registered) {
        std::atexit(win_exit);
        exit_registered = true;
    }
    return 0;
}

void win_exit()
{
    // Makes a second call do nothing, both when something run during the shut-down calls back in
    // and when the process-end handler runs after an explicit exit.
    if (in_win_exit || !VXW_win_init_flag) {
        return;
    }
    in_win_exit = true;

    VXW_intr_exit();
    for (int pos = num_windows - 1; pos >= 0; pos--) {
        free_window(window[pos]);
        window[pos] = nullptr;
    }
    num_windows = 0;

    mem_free(screen_buffer);
    screen_buffer = nullptr;
    buffering = false;

    if (video_reset != nullptr) {
        video_reset();
    }

    VXW_input_exit();
    VXW_rect_exit();
    VXW_text_exit();
    colorsClose();

    last_button_winID = -1;
    VXW_win_init_flag = false;
    in_win_exit = false;
}

bool win_active()
{
    return VXW_win_init_flag;
}

void* colorOpen(const char* name)
{
    return db_fopen(name, "rb");
}

int colorRead(void* handle, void* buf, size_t count)
{
    // With an item size of 1 the result is a number of bytes, not of blocks.
    return static_cast<int>(db_fread(buf, 1, count, static_cast<DB_FILE*>(handle)));
}

int colorClose(void* handle)
{
    return db_fclose(static_cast<DB_FILE*>(handle));
}

Window* VXW_find(int id)
{
    if (!VXW_win_init_flag || id < 0 || id >= WIN_MAX) {
        return nullptr;
    }
    // The id is looked up through its stack position because raising and deleting move records: if
    // id 5 is third from the bottom, window_index[5] is 2 and window[2] is its record. A free id
    // gives -1 and ends in null.
    int pos = window_index[id];
    if (pos < 0 || pos >= num_windows) {
        return nullptr;
    }
    return window[pos];
}

int win_add(int x, int y, int width, int height, int color, int flags)
{
    // Window 0 takes one of the WIN_MAX places, so at most WIN_MAX - 1 windows can be added.
    if (!VXW_win_init_flag || num_windows == WIN_MAX) {
        return -1;
    }
    // Sizes come from scripts: a non-positive one would make a buffer of the wrong size.
    if (width <= 0 || height <= 0 || width > win_screen_width() || height > win_screen_height()) {
        return -1;
    }

    // Takes the lowest free id above the screen's 0. Ids of deleted windows are therefore handed
    // out again, and an id kept past its window's deletion may name another window.
    int id = 1;
    while (id < WIN_MAX && window_index[id] != -1) {
        id++;
    }
    if (id == WIN_MAX) {
        return -1;
    }

    Window* w = static_cast<Window*>(mem_malloc(sizeof(Window)));
    if (w == nullptr) {
        return -1;
    }
    // Both allocations come before any table is changed, so running out of memory leaves the stack
    // as it was.
    unsigned char* buf = static_cast<unsigned char*>(mem_malloc(static_cast<size_t>(width) * static_cast<size_t>(height)));
    if (buf == nullptr) {
        mem_free(w);
        return -1;
    }

    // Adds the flags given to win_init to the caller's own; none are taken away.
    if ((flags & WIN_USE_DEFAULTS) != 0) {
        flags |= window_flags;
    }

    std::memset(w, 0, sizeof(*w));
    w->id = id;
    w->flags = flags;
    w->width = width;
    w->height = height;
    w->tx = std::rand() & 0xFFFE;
    w->ty = std::rand() & 0xFFFE;
    w->color = VXW_resolve_color(color);
    w->buf = buf;
    w->trans_b2b = trans_buf_to_buf;
    w->rect = Rect{0, 0, width - 1, height - 1};

    // The record has to be in both tables before the calls below, which find the window by its id.
    int pos = num_windows;
    window[pos] = w;
    window_index[id] = pos;
    num_windows++;

    win_fill(id, 0, 0, width, height, color);

    // While hidden, win_move only clamps and stores the position and draws nothing. The assignment
    // after it puts back the caller's flags, so the new window is not drawn here.
    w->flags |= WIN_HIDDEN;
    win_move(id, x, y);
    w->flags = flags;

    // An ordinary window goes below the block of on-top windows at the front. With screen, A, T in
    // the stack and T on top, a new B starts at position 3, target is 2, T moves up to 3 and B
    // takes 2.
    if ((flags & WIN_ON_TOP) == 0 && pos >= 2 && (window[pos - 1]->flags & WIN_ON_TOP) != 0) {
        int target = pos - 1;
        while (target > 1 && (window[target - 1]->flags & WIN_ON_TOP) != 0) {
            target--;
        }
        for (int i = pos; i > target; i--) {
            window[i] = window[i - 1];
            window_index[window[i]->id] = i;
        }
        window[target] = w;
        window_index[id] = target;
    }

    // A modal window is a screen opening: a key held into it, whose press the screen beneath read, does not
    // repeat into it.
    if ((flags & WIN_MODAL) != 0) {
        press_silence_keys_held();
    }
    return id;
}

void win_delete(int id)
{
    // Window 0 is the screen itself; every stacking rule assumes it stays at the bottom.
    if (id == 0) {
        return;
    }
    Window* w = VXW_find(id);
    if (w == nullptr) {
        return;
    }

    // Copied because the record is gone by the time the uncovered area is redrawn.
    Rect old = w->rect;
    int pos = window_index[id];
    free_window(w);
    window_index[id] = -1;
    // Closes the gap: each window above moves down one place and its index entry follows. Deleting
    // position 2 of 5 moves 3 to 2 and 4 to 3.
    for (int i = pos; i < num_windows - 1; i++) {
        window[i] = window[i + 1];
        window_index[window[i]->id] = i;
    }
    num_windows--;
    window[num_windows] = nullptr;
    // The id can be given to a new window, which must not pass for the one whose button was used
    // last.
    if (last_button_winID == id) {
        last_button_winID = -1;
    }

    win_refresh_all(&old);
}

// The raise of win_show and win_drag: true when the window moved up (it has been refreshed then).
static void show_window(Window* w)
{
    int pos = window_index[w->id];
    if ((w->flags & WIN_HIDDEN) != 0) {
        w->flags &= ~WIN_HIDDEN;
        // A window already in front skips the raise below, so it is drawn here.
        if (pos == num_windows - 1) {
            VXW_win_refresh(w, &w->rect, nullptr);
        }
    }

    // Window 0 is never raised, and a window with WIN_DONT_RAISE keeps its place.
    if (pos < num_windows - 1 && pos > 0 && (w->flags & WIN_DONT_RAISE) == 0) {
        while (pos < num_windows - 1) {
            Window* above = window[pos + 1];
            // An ordinary window climbs until the next one is on top; an on-top window passes the
            // others and ends in front.
            if ((w->flags & WIN_ON_TOP) == 0 && (above->flags & WIN_ON_TOP) != 0) {
                break;
            }
            window[pos] = above;
            window_index[above->id] = pos;
            pos++;
        }
        window[pos] = w;
        window_index[w->id] = pos;
        VXW_win_refresh(w, &w->rect, nullptr);
    }
}

void win_show(int id)
{
    Window* w = VXW_find(id);
    if (w != nullptr) {
        show_window(w);
    }
}

void win_hide(int id)
{
    Window* w = VXW_find(id);
    if (w == nullptr || (w->flags & WIN_HIDDEN) != 0) {
        return;
    }
    // Set before the redraw, so that the area is repainted with the window already marked hidden.
    w->flags |= WIN_HIDDEN;
    win_refresh_all(&w->rect);
}

void win_move(int id, int x, int y)
{
    Window* w = VXW_find(id);
    if (w == nullptr) {
        return;
    }

    // The old area is kept because w->rect is overwritten before that area is repainted.
    Rect old = w->rect;

    // Positions come from scripts: the bounds are compared without overflowing.
    if (y < 0) {
        y = 0;
    }
    if ((long long)y + w->height - 1 > scr_size.bottom) {
        y = scr_size.bottom - w->height + 1;
    }
    // Adding 2 here and clearing the low two bits below rounds to the nearest multiple of 4: 5
    // becomes 7, then 4, while 6 becomes 8 and stays. The test against the right edge keeps the
    // addition from overflowing for huge x.
    if ((w->flags & WIN_ALIGN4) != 0 && x <= scr_size.right) {
        x += 2;
    }
    if (x < 0) {
        x = 0;
    }
    if ((long long)x + w->width - 1 > scr_size.right) {
        x = scr_size.right - w->width + 1;
    }
    // Rounding down after the clamp cannot push the window past the right edge: on a 640-pixel
    // screen a width of 101 clamps to 539, then becomes 536.
    if ((w->flags & WIN_ALIGN4) != 0) {
        x &= ~3;
    }

    w->rect = Rect{x, y, x + w->width - 1, y + w->height - 1};

    if ((w->flags & WIN_HIDDEN) != 0) {
        return;
    }
    VXW_win_refresh(w, &w->rect, nullptr);
    win_refresh_all(&old);
}

void win_drag(int id)
{
    Window* w = VXW_find(id);
    if (w == nullptr) {
        return;
    }
    show_window(w);

    VXW_do_bk_process();
    if (vcr_update() != 3) {
        mouse_info();
    }

    // The background processes may have deleted it.
    w = VXW_find(id);
    // Passing the window's own position to win_move snaps its left edge to a multiple of 4, so 10
    // becomes 12 and 9 becomes 8.
    if (w != nullptr && (w->flags & WIN_ALIGN4) != 0 && (w->rect.left & 3) != 0) {
        win_move(id, w->rect.left, w->rect.top);
    }
}

unsigned char* win_get_buf(int id)
{
    Window* w = VXW_find(id);
    return w != nullptr ? w->buf : nullptr;
}

int win_width(int id)
{
    Window* w = VXW_find(id);
    return w != nullptr ? w->width : -1;
}

int win_height(int id)
{
    Window* w = VXW_find(id);
    return w != nullptr ? w->height : -1;
}

int win_get_rect(int id, Rect* out)
{
    Window* w = VXW_find(id);
    if (w == nullptr || out == nullptr) {
        return -1;
    }
    *out = w->rect;
    return 0;
}

int win_get_top_win(int x, int y)
{
    if (!VXW_win_init_flag) {
        return -1;
    }
    // Searched from the front, so where windows overlap the frontmost one wins. A point off the
    // screen gives -1.
    for (int pos = num_windows - 1; pos >= 0; pos--) {
        const Rect& r = window[pos]->rect;
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) {
            return window[pos]->id;
        }
    }
    return -1;
}

int win_check_all_buttons()
{
    if (!VXW_win_init_flag) {
        return -1;
    }
    int code = -1;
    for (int pos = num_windows - 1; pos >= 1; pos--) {
        // A callback of the previous check may have deleted windows.
        if (pos >= num_windows) {
            continue;
        }
        Window* w = window[pos];
        // Read before the check, because a button callback run by it may delete w.
        bool modal = (w->flags & WIN_MODAL) != 0;
        // A return of 0 ends the search, and a modal window ends it whatever the result, so
        // windows beneath it get no button input. Window 0 is not asked.
        if (VXW_check_buttons(w, &code) == 0 || modal) {
            break;
        }
    }
    return code;
}

bool win_button_held()
{
    if (!VXW_win_init_flag) {
        return false;
    }
    int bits = mouse_get_buttons();
    bool left = (bits & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_REPEAT)) != 0;
    bool right = (bits & (MOUSE_EVENT_RIGHT_BUTTON_DOWN | MOUSE_EVENT_RIGHT_BUTTON_REPEAT)) != 0;
    for (int pos = 1; pos < num_windows; pos++) {
        const Button* b = window[pos]->last_pressed;
        if (b == nullptr) {
            continue;
        }
        // A button counts as held only when letting go of it would still do something, by a code
        // or a callback. With the left mouse button down, a button that has only right release
        // actions does not count.
        if ((left && (b->left_up_code != -1 || b->left_up_func != nullptr))
            || (right && (b->right_up_code != -1 || b->right_up_func != nullptr))) {
            return true;
        }
    }
    return false;
}

int VXW_check_menu_bars(int code)
{
    if (!VXW_win_init_flag) {
        return -1;
    }
    for (int pos = num_windows - 1; pos >= 1; pos--) {
        Window* w = window[pos];
        MenuBar* bar = w->menu;
        if (bar != nullptr) {
            for (int i = 0; i < bar->pulldown_count; i++) {
                // A match opens that menu and its result replaces the code; a code that matches no
                // menu is returned unchanged, so the caller can handle it as ordinary input.
                if (code == bar->pulldowns[i].key_code) {
                    return VXW_process_menu(bar, i);
                }
            }
        }
        if ((w->flags & WIN_MODAL) != 0) {
            break;
        }
    }
    return code;
}

int win_last_button_winID()
{
    return last_button_winID;
}

void win_set_last_button_winID(int id)
{
    last_button_winID = id;
}

void win_set_minimized_title(const char* text)
{
    if (text == nullptr) {
        return;
    }
    // strncpy adds no terminator when the text fills all 255 bytes, so the last byte is set by
    // hand. The title is stored even when there is no window yet.
    std::strncpy(VXW95_title, text, 255);
    VXW95_title[255] = '\0';
    if (gSdlWindow != nullptr) {
        SDL_SetWindowTitle(gSdlWindow, VXW95_title);
    }
}

int VXWSystemError(const char* text)
{
    // Before the window system starts (a missing archive) SDL has no video and no mouse: the pointer calls
    // would reach into state that does not exist yet, so the box is shown on its own.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        error_box(text != nullptr ? text : "");
        return 1;
    }
    SDL_Cursor* previous = SDL_GetCursor();
    SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    // Headless platforms have no system cursors; the box is shown all the same.
    if (arrow != nullptr) {
        SDL_SetCursor(arrow);
    }
    SDL_ShowCursor(SDL_ENABLE);
    error_box(text != nullptr ? text : "");
    SDL_ShowCursor(SDL_DISABLE);
    // The earlier cursor goes back first, so that the arrow is no longer the current one when it
    // is freed.
    if (previous != nullptr) {
        SDL_SetCursor(previous);
    }
    if (arrow != nullptr) {
        SDL_FreeCursor(arrow);
    }
    return 1;
}

void win_set_system_error_box(SystemErrorBoxFunc func)
{
    // Null brings back the default box, so error_box can be called without a test.
    error_box = func != nullptr ? func : default_error_box;
}

std::string win_wrap_text(const char* text, int columns)
{
    std::string out;
    if (text == nullptr) {
        return out;
    }
    if (columns < 1) {
        columns = 1;
    }
    // Characters already on the current output line. With 5 columns, "aaa bbb" reaches the blank
    // at 3; 3 + 1 + 3 is 7, so a break replaces the blank and gives "aaa" and "bbb". With 7
    // columns it fits exactly and stays on one line.
    int line = 0;
    const char* p = text;
    while (*p != '\0') {
        if (*p == '\n') {
            out += '\n';
            line = 0;
            p++;
            continue;
        }
        if (*p == ' ') {
            const char* word = p;
            while (*word == ' ') {
                word++;
            }
            // Looks ahead to the end of the next word, since the choice between blanks and a line
            // break depends on its whole length.
            const char* end = word;
            while (*end != '\0' && *end != ' ' && *end != '\n') {
                end++;
            }
            int blanks = static_cast<int>(word - p);
            if (end == word) {
                // Blanks before a line break or the end show nothing.
            } else if (line > 0 && line + blanks + static_cast<int>(end - word) > columns) {
                out += '\n';
                line = 0;
            } else {
                // Blanks that start a line are its indent.
                out.append(p, static_cast<size_t>(blanks));
                line += blanks;
            }
            p = word;
            continue;
        }
        // Reached in mid-word only when the word does not fit on a line, which is then cut:
        // "abcdefg" in 3 columns becomes "abc", "def" and "g".
        if (line >= columns) {
            out += '\n';
            line = 0;
        }
        out += *p++;
        line++;
    }
    return out;
}

int win_error_box_columns(int screen_width)
{
    // The platform's box font is about 6 pixels a character; 8 leaves room for wider fonts and the box's margins.
    constexpr int kPixelsPerColumn = 8;
    if (screen_width <= 0) {
        return 60;
    }
    // Three quarters of the screen width, held between 20 and 80 columns: 640 pixels give 60, the
    // same as an unknown width, 1024 give 96 and are cut to 80, and 200 give 18 and are raised to
    // 20.
    int columns = screen_width * 3 / 4 / kPixelsPerColumn;
    return columns < 20 ? 20 : columns > 80 ? 80 : columns;
}

} // namespace drovane
