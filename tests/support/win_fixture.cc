#include "support/win_fixture.h"

#include "pending_win.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/font_writer.h"

namespace drovane::test {

static WinSystem* current;

static void capture_blit(unsigned char* src, int src_pitch, int src_height, int src_x, int src_y, int width,
                         int height, int dst_x, int dst_y)
{
    if (current == nullptr) {
        return;
    }
    current->blits().push_back(
        BlitCall{src_pitch, src_height, Rect{dst_x, dst_y, dst_x + width - 1, dst_y + height - 1}});
    Canvas& screen = current->screen();
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            *screen.at(dst_x + x, dst_y + y) = src[(src_y + y) * src_pitch + src_x + x];
        }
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

WinSystem::WinSystem(int flags)
    : dir_(std::make_unique<ScratchDir>()), cwd_(std::make_unique<ScopedCwd>(dir_->path())), screen_(640, 480)
{
    write_test_font();
    current = this;
    init_result_ = win_init(init_mode_640_480, nullptr, flags);
    scr_blit = capture_blit;
    set_cursor(false);
    pending_mouse_set(-100, -100, 0);
}

WinSystem::~WinSystem()
{
    win_exit();
    take_queued();
    current = nullptr;
}

int WinSystem::pass(int x, int y, int bits)
{
    pending_mouse_set(x, y, bits);
    return win_check_all_buttons();
}

std::vector<int> WinSystem::click(int x, int y)
{
    std::vector<int> codes;
    for (int bits : {0, 0x1, 0x10}) {
        int code = pass(x, y, bits);
        if (code != -1) {
            codes.push_back(code);
        }
    }
    return codes;
}

std::vector<int> WinSystem::take_queued()
{
    std::vector<int> codes;
    for (int code = pending_input_pop(); code != -1; code = pending_input_pop()) {
        codes.push_back(code);
    }
    return codes;
}

void WinSystem::set_cursor(bool shown, int width, int height)
{
    pending_mouse_set_cursor(shown, width, height);
}

int WinSystem::cursor_shows() const
{
    return pending_mouse_show_count();
}

} // namespace drovane::test
