/*
 * Runs a window system without a real display: the constructor starts it in a scratch directory
 * and then points the blit hooks at functions that record into the fixture. Tests drive the mouse
 * through single input passes and read back the codes, the captured screen or a window's own
 * buffer. The hooks find their fixture through one shared pointer, so only one fixture can be in
 * use at a time.
 */
#include "support/win_fixture.h"

#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "plib/color/color.h"
#include "support/font_writer.h"
#include "support/palette_writer.h"

namespace drovane::test {

static WinSystem* current;

static void capture_blit(unsigned char* src, int src_pitch, int src_height, int src_x, int src_y, int width,
                         int height, int dst_x, int dst_y)
{
    if (current == nullptr) {
        return;
    }
    // The rectangle's right and bottom edges are inclusive: 10 pixels from x = 5 give 5 to 14.
    current->blits().push_back(
        BlitCall{src_pitch, src_height, Rect{dst_x, dst_y, dst_x + width - 1, dst_y + height - 1}});
    Canvas& screen = current->screen();
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            *screen.at(dst_x + x, dst_y + y) = src[(src_y + y) * src_pitch + src_x + x];
        }
    }
}

static void capture_cursor(unsigned char*, int, int, int, int, int, int, int, int)
{
    if (current != nullptr) {
        current->count_cursor_draw();
    }
}

void write_test_font()
{
    std::vector<std::pair<int, int>> widths;
    for (int c = 0; c < 256; c++) {
        widths.emplace_back(c, 6);
    }
    write_file("font0.fon", font_file(solid_font(256, 8, 0, widths)));
}

WinSystem::WinSystem(int flags, StartFunc start)
    : dir_(std::make_unique<ScratchDir>()), cwd_(std::make_unique<ScopedCwd>(dir_->path())),
      input_(std::make_unique<InputDriver>()), screen_(640, 480)
{
    // Lands in the scratch directory, as cwd_ is built before this body runs.
    write_test_font();
    current = this;
    init_result_ = start != nullptr ? start(flags) : win_init(init_mode_640_480, nullptr, flags);
    scr_blit = capture_blit;
    mouse_blit = capture_cursor;
    if (init_result_ == 0) {
        mouse_set_position(639, 479);
        mouse_show();
    }
}

WinSystem::~WinSystem()
{
    // Shut down while `current` and the input driver are still there, so a late blit is still
    // captured.
    win_exit();
    current = nullptr;
    input_.reset();
}

int WinSystem::step()
{
    int code = input_->step();
    return code == INPUT_MOUSE ? -1 : code;
}

int WinSystem::move(int x, int y)
{
    mouse_set_position(x, y);
    return step();
}

int WinSystem::press(bool down)
{
    input_->mouse_left(down);
    return step();
}

int WinSystem::right_press(bool down)
{
    input_->mouse_right(down);
    return step();
}

std::vector<int> WinSystem::hover(int x, int y)
{
    std::vector<int> codes;
    // A braced list is evaluated left to right, so the move's pass comes first.
    for (int code : {move(x, y), step()}) {
        if (code != -1) {
            codes.push_back(code);
        }
    }
    return codes;
}

std::vector<int> WinSystem::click(int x, int y)
{
    std::vector<int> codes = hover(x, y);
    for (int code : {press(true), press(false)}) {
        if (code != -1) {
            codes.push_back(code);
        }
    }
    return codes;
}

SchemeWinSystem::SchemeWinSystem()
{
    // The member sys is already built, so the palette goes into its scratch directory.
    write_file("color.pal", color_table_file(test_palette()));
    loadColorTable("color.pal");
}

int win_pixel(int id, int x, int y)
{
    return win_get_buf(id)[y * win_width(id) + x];
}

int win_run_of(int id, int x, int y, int width, int color)
{
    // Counts matches anywhere in the span, with or without gaps.
    int n = 0;
    for (int i = 0; i < width; i++)
        n += win_pixel(id, x + i, y) == color ? 1 : 0;
    return n;
}

} // namespace drovane::test
