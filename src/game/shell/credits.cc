// The credits and quotes screen.
#include "game/shell/credits.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "fps_limiter.h"
#include "game/base/config.h"
#include "game/base/message.h"
#include "game/shell/dbox_local.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse.h"
#include "game/world/art.h"
#include "game/world/cycle.h"
#include "game/world/palette.h"
#include "int/sound.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/db/db_reader.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Plays a text file as credits scrolling up a full-screen window over a still picture. credits
// reads the file into styled lines, draws each one into a strip one text line high, and feeds that
// strip row by row to credits_scroll_step, which moves the scroll buffer and rebuilds the window
// from the background. A lambda in credits paces these steps, adds the explosion and presents the
// result. The file is read before the cursor, colour cycling or window is touched, so a failed
// read has only the font to put back.
static constexpr int kStepTime = 38;
static const char kBoom[] = "boom";

void credits_scroll_step(unsigned char* window, const unsigned char* background, unsigned char* scroll,
                         const unsigned char* line_row, int x, int line_width, int width, int height)
{
    // One byte is one pixel and rows are packed, so the width is also the pitch of all three
    // buffers. The height must be at least 1.
    size_t pitch = static_cast<size_t>(width);
    // Source and destination overlap by all but one row, which memcpy does not allow.
    std::memmove(scroll, scroll + pitch, pitch * static_cast<size_t>(height - 1));
    unsigned char* bottom = scroll + pitch * static_cast<size_t>(height - 1);
    std::memset(bottom, 0, pitch);
    // A row that would reach past either side is left out whole, and the new bottom row stays
    // blank.
    if (line_row != nullptr && x >= 0 && x + line_width <= width) {
        std::memcpy(bottom + x, line_row, static_cast<size_t>(line_width));
    }
    // The whole window is rebuilt on each step, so an explosion frame drawn over it last time
    // leaves no trace.
    std::memcpy(window, background, pitch * static_cast<size_t>(height));
    trans_buf_to_buf(scroll, width, height, width, window, width);
}

namespace {

constexpr size_t kLineMax = 255;

} // namespace

// The first character picks the style and is then dropped: "@Design" becomes a title reading
// "Design", while "Design" stays whole as a name. An empty line is kept as an empty name, which
// later scrolls by as a blank gap one line high.
std::vector<CreditsLine> credits_read_lines(const unsigned char* data, size_t size)
{
    std::vector<CreditsLine> lines;
    DbReader reader = db_reader(data, size);
    std::string text;
    while (db_read_text_line(&reader, &text, kLineMax)) {
        if (!text.empty() && text[0] == ';') {
            continue;
        }
        CreditsStyle style = CREDITS_NAME;
        if (!text.empty() && text[0] == '@') {
            style = CREDITS_TITLE;
        } else if (!text.empty() && text[0] == '#') {
            style = CREDITS_GREY;
        }
        lines.push_back({style, style == CREDITS_NAME ? text : text.substr(1)});
    }
    return lines;
}

int credits_draw_line(const CreditsLine& line, bool useReversedStyle, unsigned char* buffer, int width)
{
    // Reversing swaps both font and colour between titles and names. A grey line follows the name
    // font through the swap but keeps its own colour.
    int title_font = useReversedStyle ? 104 : 103;
    int name_font = useReversedStyle ? 103 : 104;
    int title_color = colorTable[useReversedStyle ? 0x49E5 : 0x3569];
    int name_color = colorTable[useReversedStyle ? 0x3569 : 0x49E5];
    int font = line.style == CREDITS_TITLE ? title_font : name_font;
    int color = line.style == CREDITS_TITLE ? title_color : name_color;
    if (line.style == CREDITS_GREY) {
        color = colorTable[0x4631];
    }
    text_font(font);
    int text_w = text_width(line.text.c_str());
    // Checked before drawing, so the caller can skip the line and the strip stays untouched.
    if (text_w >= width) {
        return -1;
    }
    text_to_buf(buffer, line.text.c_str(), width, width, color);
    return text_w;
}

namespace {

// Holds the lock on the explosion art for as long as the object lives. A counter of 0 means
// nothing is playing; setting it to 1 starts again from frame 0.
struct Explosion {
    Art* art = nullptr;
    CacheEntry* handle = nullptr;
    int counter = 0;  // frame + 1 while one plays
    // Flips on each draw, and the frame advances only when it returns to false, so a frame stays
    // for two scroll steps.
    bool slow = false;

    ~Explosion()
    {
        if (handle != nullptr) {
            art_ptr_unlock(handle);
        }
    }

    void draw(unsigned char* window, int width, int height)
    {
        if (counter == 0 || art == nullptr) {
            return;
        }
        DboxArt frame;
        frame.data = art_frame_data(art, counter - 1, 0);
        if (frame.data != nullptr && art_frame_width_length(art, counter - 1, 0, &frame.width, &frame.height) == 0) {
            // Centred and standing on the bottom edge; dbox_blit clips a frame larger than the
            // screen.
            dbox_blit(frame, window, width, height, (width - frame.width) / 2, height - frame.height, true);
        }
        slow = !slow;
        if (!slow) {
            counter++;
            // With 10 frames the counter runs from 1 to 10; on reaching 11, 10 > 9 holds and it
            // drops back to 0.
            if (counter - 1 > art_frame_max_frame(art) - 1) {
                counter = 0;
            }
        }
    }
};

} // namespace

void credits(const char* fileName, int backgroundFid, bool useReversedStyle)
{
    int old_font = text_curr();
    loadColorTable("color.pal");
    soundUpdate();

    char path[260];
    std::vector<unsigned char> bytes;
    if (fileName == nullptr || !message_make_path(path, sizeof(path), fileName) || !db_read_file(path, &bytes)) {
        text_font(old_font);
        return;
    }
    std::vector<CreditsLine> lines = credits_read_lines(bytes.data(), bytes.size());

    cycle_disable();
    gmouse_set_cursor(0);
    // The pointer is shown for the length of the credits only if it was hidden before, and hidden
    // again at the end.
    bool showed_pointer = mouse_hidden();
    if (showed_pointer) {
        mouse_show();
    }
    int width = screenGetWidth();
    int height = screenGetHeight();
    int window = win_add(0, 0, width, height, colorTable[0], WIN_ON_TOP | WIN_MODAL);
    unsigned char* buffer = window != -1 ? win_get_buf(window) : nullptr;

    // Lines of both fonts share one strip, so it takes the height of the taller font.
    text_font(103);
    int line_height = text_height();
    text_font(104);
    if (text_height() > line_height) {
        line_height = text_height();
    }
    size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<unsigned char> background;
    std::vector<unsigned char> scroll;
    std::vector<unsigned char> line_buffer;
    // The buffers stay empty when there is no window or the screen has no area, and the test on
    // background below then skips straight to the cleanup.
    if (buffer != nullptr && width > 0 && height > 0) {
        background.assign(area, colorTable[0]);
        scroll.assign(area, 0);
        line_buffer.assign(static_cast<size_t>(width) * static_cast<size_t>(line_height), 0);
    }

    if (!background.empty()) {
        if (backgroundFid != -1) {
            DboxArt picture;
            CacheEntry* handle = nullptr;
            picture.data = art_lock(backgroundFid, &handle, &picture.width, &picture.height);
            if (picture.data != nullptr) {
                dbox_blit(picture, background.data(), width, height, (width - picture.width) / 2,
                          (height - picture.height) / 2, false);
                art_ptr_unlock(handle);
            }
        }
        int violence = 0;
        config_get_value(&game_config, "preferences", "violence_level", &violence);
        Explosion explosion;
        explosion.art = art_ptr_lock(art_id(OBJ_TYPE_INTERFACE, 39, 0, 0, 0), &explosion.handle);

        // The picture is in the window before the palette fades in, so the fade reveals a finished
        // screen.
        std::memcpy(buffer, background.data(), area);
        win_draw(window);
        palette_fade_to(cmap);

        size_t boom = 0;
        bool stop = false;
        uint32_t last = get_time();
        auto step = [&](const unsigned char* row, int x, int line_width) {
            credits_scroll_step(buffer, background.data(), scroll.data(), row, x, line_width, width, height);
            if (violence > 0) {
                explosion.draw(buffer, width, height);
            }
            // Time already spent counts towards the step: after 12 units only 26 more are waited,
            // and after 38 or more none. The clock restarts after the wait, so a slow step is not
            // made up by faster ones.
            uint32_t spent = elapsed_time(last);
            if (spent < kStepTime) {
                block_for_tocks(kStepTime - spent);
            }
            last = get_time();
            win_draw(window);
            sharedFpsLimiter.throttle();
            renderPresent();
            sharedFpsLimiter.mark();
        };

        for (size_t i = 0; i < lines.size() && !stop; i++) {
            // The strip is reused, and pixels of a longer line before would otherwise show beside
            // a shorter one.
            std::memset(line_buffer.data(), 0, line_buffer.size());
            int text_w = credits_draw_line(lines[i], useReversedStyle, line_buffer.data(), width);
            if (text_w < 0) {
                continue;
            }
            int x = (width - text_w) / 2;
            for (int r = 0; r < line_height && !stop; r++) {
                int code = get_input();
                if (code != -1) {
                    // The position in the word carries over from row to row and line to line, so
                    // the letters may come slowly. A key that is not the next letter ends the
                    // credits, even halfway through the word.
                    if (code == kBoom[boom]) {
                        boom++;
                        if (kBoom[boom] == '\0') {
                            boom = 0;
                            explosion.counter = 1;
                            explosion.slow = false;
                        }
                    } else {
                        stop = true;
                        break;
                    }
                }
                step(line_buffer.data() + static_cast<size_t>(r) * width, x, text_w);
            }
        }
        // A screen's height of blank rows carries the last line off the top. Here any key ends the
        // scroll, the letters of the word included.
        for (int r = 0; r < height && !stop; r++) {
            if (get_input() != -1) {
                break;
            }
            step(nullptr, 0, 0);
        }
    }

    if (window != -1) {
        palette_fade_to(black_palette);
        win_delete(window);
    }
    if (showed_pointer) {
        mouse_hide();
    }
    gmouse_set_cursor(1);
    cycle_enable();
    text_font(old_font);
    // Drops keys still waiting, so that they do not act on the screen that comes next.
    flush_all_input();
}

} // namespace drovane
