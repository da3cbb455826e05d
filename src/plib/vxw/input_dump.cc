// Screenshots ("scr%.5d.bmp") and the default pause window.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/input.h"
#include "plib/vxw/input_local.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Captures the screen as palette-indexed pixels, saves them as an 8-bit BMP, and builds the
// default pause window. dump_screen points the blit hooks at a memory buffer, has the windows
// redraw the whole screen, puts the hooks back and passes the buffer to the installed screendump
// function. default_screendump has the signature of such a function: it claims a file name and has
// write_bmp fill the file. The statics carry the buffer and its size to the blit, whose signature
// has no room for them, so they describe a live buffer only while dump_screen runs.
static unsigned char* screendump_buf = nullptr;
static int screendump_pitch = 0;
static int screendump_height = 0;

// Stands in for the screen blits for one redraw, copying each rectangle into screendump_buf.
static void screendump_blit(unsigned char* src, int srcPitch, int srcHeight, int srcX, int srcY, int width,
                            int height, int destX, int destY)
{
    (void)srcHeight;

    // The redraw is clipped to the screen already; this only keeps a stray rectangle in the buffer.
    if (destX < 0) {
        // Cutting the left edge moves the source by the same amount: destX -3 with width 10
        // becomes srcX + 3, width 7, destX 0.
        srcX -= destX;
        width += destX;
        destX = 0;
    }
    if (destY < 0) {
        srcY -= destY;
        height += destY;
        destY = 0;
    }
    if (destX + width > screendump_pitch) {
        width = screendump_pitch - destX;
    }
    if (destY + height > screendump_height) {
        height = screendump_height - destY;
    }
    // A rectangle wholly outside ends here; a negative width would turn into a huge size in
    // memcpy.
    if (width <= 0 || height <= 0) {
        return;
    }

    for (int y = 0; y < height; y++) {
        memcpy(screendump_buf + (size_t)(destY + y) * screendump_pitch + destX,
               src + (size_t)(srcY + y) * srcPitch + srcX, width);
    }
}

void dump_screen()
{
    int width = screenGetWidth();
    int height = screenGetHeight();
    if (width <= 0 || height <= 0) {
        return;
    }

    screendump_buf = static_cast<unsigned char*>(mem_malloc((size_t)width * height));
    if (screendump_buf == nullptr) {
        return;
    }
    // Pixels that no window paints stay at palette index 0.
    memset(screendump_buf, 0, (size_t)width * height);
    screendump_pitch = width;
    screendump_height = height;

    ScreenBlitFunc old_scr_blit = scr_blit;
    ScreenBlitFunc old_mouse_blit = mouse_blit;
    ScreenTransBlitFunc old_mouse_blit_trans = mouse_blit_trans;
    scr_blit = screendump_blit;
    mouse_blit = screendump_blit;
    mouse_blit_trans = nullptr;

    win_refresh_all(&scr_size);

    // The hooks go back before the screendump function runs, so whatever it draws reaches the real
    // screen.
    scr_blit = old_scr_blit;
    mouse_blit = old_mouse_blit;
    mouse_blit_trans = old_mouse_blit_trans;

    input_screendump_func()(width, height, screendump_buf, getSystemPalette());

    // The buffer is freed as soon as the function returns, so that function must copy any pixels
    // it wants to keep.
    mem_free(screendump_buf);
    screendump_buf = nullptr;
}

// Writes the low byte first whatever the host's byte order: 0x4D42 comes out as 0x42, 0x4D, the
// letters "BM".
static void put16(unsigned char* p, uint16_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

static void put32(unsigned char* p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

static bool write_bmp(FILE* stream, int width, int height, const unsigned char* pixels, const unsigned char* palette)
{
    // BMP rows are padded to a multiple of 4 bytes: width 641 gives 644, so 3 zero bytes follow
    // each row.
    uint32_t row_size = ((uint32_t)width + 3) & ~3u;
    uint32_t image_size = row_size * (uint32_t)height;

    // 1078 is 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes.
    unsigned char header[1078] = {};
    put16(header + 0, 0x4D42);
    put32(header + 2, 1078 + image_size);
    put32(header + 10, 1078);
    put32(header + 14, 40);
    put32(header + 18, width);
    put32(header + 22, height);
    put16(header + 26, 1);
    put16(header + 28, 8);
    for (int i = 0; i < 256; i++) {
        unsigned char* entry = header + 54 + i * 4;
        // Entries are stored blue, green, red. Components are scaled by 4, so 63 becomes 252;
        // anything above 63 would wrap in the byte.
        entry[0] = palette[i * 3 + 2] * 4;
        entry[1] = palette[i * 3 + 1] * 4;
        entry[2] = palette[i * 3] * 4;
        entry[3] = 0;
    }
    if (fwrite(header, sizeof(header), 1, stream) != 1) {
        return false;
    }

    unsigned char pad[3] = {};
    size_t pad_size = row_size - (uint32_t)width;
    // The positive height in the header means bottom row first.
    for (int y = height - 1; y >= 0; y--) {
        if (fwrite(pixels + (size_t)y * width, 1, width, stream) != (size_t)width) {
            return false;
        }
        if (pad_size != 0 && fwrite(pad, 1, pad_size, stream) != pad_size) {
            return false;
        }
    }
    return true;
}

// Each name is created exclusively and without following links, so a screenshot never replaces or
// writes through an existing file; a taken name moves on to the next number.
int default_screendump(int width, int height, unsigned char* pixels, unsigned char* palette)
{
    if (pixels == nullptr || palette == nullptr || width <= 0 || height <= 0) {
        return -1;
    }
    // The header's 32-bit sizes must hold the image.
    if ((((uint64_t)width + 3) & ~3ull) * (uint64_t)height > 0x7FFFFFFFull - 1078) {
        return -1;
    }

    for (int n = 0; n < 100000; n++) {
        char name[32];
        snprintf(name, sizeof(name), "scr%.5d.bmp", n);

        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd == -1) {
            // Only a taken name is worth another number; other errors end the search at once.
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }

        FILE* stream = fdopen(fd, "wb");
        if (stream == nullptr) {
            // A failed fdopen leaves the descriptor with the caller; after a successful one,
            // fclose closes it.
            close(fd);
            unlink(name);
            return -1;
        }

        bool ok = write_bmp(stream, width, height, pixels, palette);
        // Buffered data may reach the disk only here, so a full disk can first show up as a failed
        // close.
        if (fclose(stream) != 0) {
            ok = false;
        }
        if (!ok) {
            // Removing the partial file also frees its number for the next attempt.
            unlink(name);
            return -1;
        }
        return 0;
    }

    return -1;
}

int default_pause_window()
{
    const char* paused = "Paused";
    const char* done = "Done";

    int text_h = text_height();
    int paused_w = text_width(paused);
    int width = paused_w + 32;
    // Room for three text lines plus 16 pixels: with text_h 10 the window is 46 high and the
    // button sits at y 22.
    int height = 3 * text_h + 16;
    int x = (screenGetWidth() - width) / 2;
    int y = (screenGetHeight() - height) / 2;

    int win = win_add(x, y, width, height, 256, WIN_ON_TOP | WIN_MODAL);
    if (win == -1) {
        return -1;
    }

    win_border(win);
    win_print(win, paused, 0, 16, 8, colorTable[0x7C00]);
    win_register_text_button(win, (paused_w - text_width(done) + 16) / 2, 3 * text_h - text_h + 2, -1, -1, -1,
                             KEY_CODE_ESCAPE, done, 0);
    win_draw(win);
    return win;
}

} // namespace drovane
