// Video modes, the platform window with its renderer and streaming texture, and the 8-bit screen surface.
#include "plib/vxw/vxw95.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat.h"
#include "plib/vxw/dxinput.h"
#include "plib/vxw/rect.h"

namespace drovane {

// Sides above this are not a screen anyone asked for; they only make allocations fail later.
static constexpr int kMaxScreenSide = 16384;
// A scale this large can never pass the 640 by 480 test; it also keeps v + 1 from overflowing.
static constexpr int kMaxScaleValue = 64;

SDL_Window* gSdlWindow = nullptr;
SDL_Renderer* gSdlRenderer = nullptr;
SDL_Texture* gSdlTexture = nullptr;
SDL_Surface* gSdlTextureSurface = nullptr;
SDL_Surface* gSdlSurface = nullptr;

Rect scr_size = {0, 0, 0, 0};
ScreenBlitFunc scr_blit = nullptr;
ScreenBlitFunc mouse_blit = nullptr;
ScreenTransBlitFunc mouse_blit_trans = nullptr;

std::atomic<bool> VXW95_isActive{false};
char VXW95_title[256];

// 6-bit copy handed out by VXW95_GetPalette; also carries the palette across a mode restart.
static unsigned char palette_copy[768];
static bool palette_carried = false;

// True when gSdlTextureSurface's pixels are the streaming texture's own memory, so that presenting has
// nothing to upload.
static bool texture_surface_shared = false;

VideoModeFunc gfx_init[12] = {
    init_mode_320_200,
    init_mode_640_480,
    init_mode_640_480_16,
    init_mode_320_400,
    init_mode_640_480_16,
    init_mode_640_400,
    init_mode_640_480_16,
    init_mode_800_600,
    init_mode_640_480_16,
    init_mode_1024_768,
    init_mode_640_480_16,
    init_mode_1280_1024,
};

static VideoModeSettingsFunc mode_settings_func = nullptr;
static void (*present_hook)() = nullptr;

void VXW95_set_mode_settings_func(VideoModeSettingsFunc func)
{
    mode_settings_func = func;
}

VideoModeRequest VXW95_read_mode_request(int width, int height)
{
    bool fullscreen = true;
    int scale = 1;

    // Without settings the defaults apply: full screen, no scaling.
    VideoModeSettings settings;
    if (mode_settings_func != nullptr) {
        mode_settings_func(&settings);
    }
    if (settings.width > 0 && settings.width <= kMaxScreenSide) {
        width = settings.width;
    }
    if (settings.height > 0 && settings.height <= kMaxScreenSide) {
        height = settings.height;
    }
    if (settings.windowed != -1) {
        fullscreen = settings.windowed == 0;
    }
    if (settings.scale_2x >= 0 && settings.scale_2x < kMaxScaleValue) {
        int factor = settings.scale_2x + 1;
        if (width / factor >= 640 && height / factor >= 480) {
            scale = factor;
        }
    }

    VideoModeRequest request;
    request.logical_width = width / scale;
    request.logical_height = height / scale;
    request.window_width = request.logical_width * scale;
    request.window_height = request.logical_height * scale;
    request.scale = scale;
    request.fullscreen = fullscreen;
    return request;
}

// Renderer, texture and texture surface for a logical screen of width by height on the existing window.
// Stops at the first failure and leaves what was made for the caller to release.
static int create_renderer(int width, int height)
{
    gSdlRenderer = SDL_CreateRenderer(gSdlWindow, -1, 0);
    if (gSdlRenderer == nullptr) {
        return -1;
    }
    if (SDL_RenderSetLogicalSize(gSdlRenderer, width, height) != 0) {
        return -1;
    }
    gSdlTexture = SDL_CreateTexture(gSdlRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (gSdlTexture == nullptr) {
        return -1;
    }
    Uint32 format;
    if (SDL_QueryTexture(gSdlTexture, &format, nullptr, nullptr, nullptr) != 0) {
        return -1;
    }
    // The software renderer keeps a streaming texture's pixels in one place for the texture's life, so the
    // conversion can write straight into them. Other renderers hand out staging memory that need not
    // persist between locks: they get a surface of their own, uploaded at every present.
    SDL_RendererInfo info;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_GetRendererInfo(gSdlRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0
        && SDL_LockTexture(gSdlTexture, nullptr, &pixels, &pitch) == 0) {
        SDL_UnlockTexture(gSdlTexture);
        gSdlTextureSurface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, SDL_BITSPERPIXEL(format),
                                                                pitch, format);
        texture_surface_shared = gSdlTextureSurface != nullptr;
    } else {
        gSdlTextureSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format);
    }
    if (gSdlTextureSurface == nullptr) {
        return -1;
    }
    return 0;
}

// True when copying the texture paints every pixel of the render target, so a clear before it would
// never be seen. Only whole-number scales count: a fractional one may leave an edge row to the clear.
static bool texture_covers_target()
{
    int out_w = 0;
    int out_h = 0;
    if (SDL_GetRendererOutputSize(gSdlRenderer, &out_w, &out_h) != 0) {
        return false;
    }
    SDL_Rect viewport;
    SDL_RenderGetViewport(gSdlRenderer, &viewport);
    float sx = 0.0f;
    float sy = 0.0f;
    SDL_RenderGetScale(gSdlRenderer, &sx, &sy);
    const int ix = static_cast<int>(sx);
    const int iy = static_cast<int>(sy);
    return ix >= 1 && iy >= 1 && static_cast<float>(ix) == sx && static_cast<float>(iy) == sy && viewport.x == 0
        && viewport.y == 0 && viewport.w * ix == out_w && viewport.h * iy == out_h;
}

// Converts the whole 8-bit screen into the texture surface through the current palette.
static void convert_whole_screen()
{
    if (gSdlSurface != nullptr && gSdlTextureSurface != nullptr) {
        SDL_BlitSurface(gSdlSurface, nullptr, gSdlTextureSurface, nullptr);
    }
}

int VXW95_init_window(int width, int height, bool fullscreen, int scale)
{
    if (gSdlWindow != nullptr) {
        return 0;
    }
    if (width <= 0 || height <= 0 || scale <= 0 || width > kMaxScreenSide || height > kMaxScreenSide
        || scale > kMaxScaleValue) {
        return -1;
    }

    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    // The drivers tried on the way to a working one may print their own complaints; one plain line says
    // what went wrong instead.
    int saved_stderr = compat_stderr_silence();
    bool video_up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    compat_stderr_restore(saved_stderr);
    char problem[512];
    if (VXW95_display_problem(video_up ? SDL_GetCurrentVideoDriver() : nullptr, SDL_GetHint(SDL_HINT_VIDEODRIVER),
            std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), SDL_GetError(), problem, sizeof(problem))
        != nullptr) {
        std::fprintf(stderr, "drovane: %s\n", problem);
        if (video_up) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        return -1;
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    gSdlWindow = SDL_CreateWindow(VXW95_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width * scale,
                                  height * scale, flags);
    if (gSdlWindow == nullptr) {
        // Drivers without OpenGL (the headless one among them) still give a plain window.
        gSdlWindow = SDL_CreateWindow(VXW95_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width * scale,
                                      height * scale, flags & ~SDL_WINDOW_OPENGL);
    }
    if (gSdlWindow == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return -1;
    }

    if (create_renderer(width, height) != 0) {
        destroyRenderer();
        SDL_DestroyWindow(gSdlWindow);
        gSdlWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return -1;
    }

    // The entry hid the cursor before video was up; hide it again now that there is a window.
    SDL_ShowCursor(SDL_DISABLE);
    return 0;
}

const char* VXW95_display_problem(const char* driver, const char* requested, const char* display,
                                  const char* wayland, const char* sdl_error, char* out, size_t size)
{
    if (out == nullptr || size == 0) {
        return nullptr;
    }
    bool headless = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    // The variable may list several drivers.
    bool asked_for = driver != nullptr && requested != nullptr && std::strstr(requested, driver) != nullptr;
    if (driver != nullptr && (!headless || asked_for)) {
        return nullptr;
    }
    bool has_display = display != nullptr && display[0] != '\0';
    bool has_wayland = wayland != nullptr && wayland[0] != '\0';
    if (requested != nullptr && requested[0] != '\0' && driver == nullptr) {
        std::snprintf(out, size, "the video driver SDL_VIDEODRIVER=%s asks for could not start (%s)", requested,
                      sdl_error != nullptr ? sdl_error : "no reason given");
    } else if (has_display) {
        std::snprintf(out, size,
                      "cannot open a window: the display \"%s\" that DISPLAY names does not answer (is its X server "
                      "running, and may this user use it?)",
                      display);
    } else if (has_wayland) {
        std::snprintf(out, size,
                      "cannot open a window: the Wayland display \"%s\" that WAYLAND_DISPLAY names does not answer",
                      wayland);
    } else {
        std::snprintf(out, size,
                      "cannot open a window: there is no display (DISPLAY and WAYLAND_DISPLAY are unset); "
                      "SDL_VIDEODRIVER=dummy runs the program without one");
    }
    return out;
}

int VXW95_init_DirectDraw(int width, int height, int /*bits*/)
{
    if (gSdlSurface != nullptr) {
        VXW95_GetPalette();
        palette_carried = true;
        SDL_FreeSurface(gSdlSurface);
        gSdlSurface = nullptr;
    }

    gSdlSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    if (gSdlSurface == nullptr || gSdlSurface->format->palette == nullptr) {
        if (gSdlSurface != nullptr) {
            SDL_FreeSurface(gSdlSurface);
            gSdlSurface = nullptr;
        }
        return -1;
    }

    SDL_Color colors[256];
    for (int i = 0; i < 256; i++) {
        colors[i].r = static_cast<Uint8>(i);
        colors[i].g = static_cast<Uint8>(i);
        colors[i].b = static_cast<Uint8>(i);
        colors[i].a = 255;
    }
    SDL_SetPaletteColors(gSdlSurface->format->palette, colors, 0, 256);

    if (palette_carried) {
        VXW95_SetPalette(palette_copy);
    }
    return 0;
}

void destroyRenderer()
{
    // Before the texture: a shared surface points into the texture's memory.
    if (gSdlTextureSurface != nullptr) {
        SDL_FreeSurface(gSdlTextureSurface);
        gSdlTextureSurface = nullptr;
    }
    texture_surface_shared = false;
    if (gSdlTexture != nullptr) {
        SDL_DestroyTexture(gSdlTexture);
        gSdlTexture = nullptr;
    }
    if (gSdlRenderer != nullptr) {
        SDL_DestroyRenderer(gSdlRenderer);
        gSdlRenderer = nullptr;
    }
}

void VXW95_close_window()
{
    if (gSdlSurface != nullptr) {
        SDL_FreeSurface(gSdlSurface);
        gSdlSurface = nullptr;
    }
    palette_carried = false;
    destroyRenderer();
    if (gSdlWindow != nullptr) {
        SDL_DestroyWindow(gSdlWindow);
        gSdlWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    scr_blit = nullptr;
    mouse_blit = nullptr;
    mouse_blit_trans = nullptr;
}

static int init_mode(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return -1;
    }
    VideoModeRequest request = VXW95_read_mode_request(width, height);
    if (VXW95_init_window(request.logical_width, request.logical_height, request.fullscreen, request.scale) != 0) {
        return -1;
    }
    if (VXW95_init_DirectDraw(request.logical_width, request.logical_height, 8) != 0) {
        return -1;
    }
    scr_size.left = 0;
    scr_size.top = 0;
    scr_size.right = request.logical_width - 1;
    scr_size.bottom = request.logical_height - 1;
    mouse_blit_trans = nullptr;
    scr_blit = VXW95_ShowRect;
    mouse_blit = VXW95_ShowRect;
    return 0;
}

int init_mode_320_200()
{
    return init_mode(320, 200);
}

int init_mode_640_480()
{
    return init_mode(640, 480);
}

int init_mode_640_480_16()
{
    return -1;
}

int init_mode_320_400()
{
    return init_mode(320, 400);
}

int init_mode_640_400()
{
    return init_mode(640, 400);
}

int init_mode_800_600()
{
    return init_mode(800, 600);
}

int init_mode_1024_768()
{
    return init_mode(1024, 768);
}

int init_mode_1280_1024()
{
    return init_mode(1280, 1024);
}

int init_vesa_mode(int /*mode*/, int width, int height, int flag)
{
    if (flag != 0) {
        return -1;
    }
    return init_mode(width, height);
}

int get_start_mode()
{
    return -1;
}

void reset_mode()
{
}

void VXW95_reset_mode()
{
    if (gSdlSurface != nullptr) {
        VXW95_GetPalette();
        palette_carried = true;
        SDL_FreeSurface(gSdlSurface);
        gSdlSurface = nullptr;
    }
}

void VXW95_ShowRect(unsigned char* src, int src_pitch, int /*src_height*/, int src_x, int src_y, int width, int height,
                    int dst_x, int dst_y)
{
    if (gSdlSurface == nullptr || src == nullptr || src_x < 0 || src_y < 0) {
        return;
    }

    // Clip to the screen; what falls outside is dropped and the source start moves with it.
    if (dst_x < 0) {
        src_x -= dst_x;
        width += dst_x;
        dst_x = 0;
    }
    if (dst_y < 0) {
        src_y -= dst_y;
        height += dst_y;
        dst_y = 0;
    }
    if (dst_x >= gSdlSurface->w || dst_y >= gSdlSurface->h) {
        return;
    }
    if (width > gSdlSurface->w - dst_x) {
        width = gSdlSurface->w - dst_x;
    }
    if (height > gSdlSurface->h - dst_y) {
        height = gSdlSurface->h - dst_y;
    }
    if (width <= 0 || height <= 0) {
        return;
    }

    const unsigned char* from = src + static_cast<size_t>(src_y) * src_pitch + src_x;
    unsigned char* to = static_cast<unsigned char*>(gSdlSurface->pixels)
        + static_cast<size_t>(dst_y) * gSdlSurface->pitch + dst_x;
    for (int y = 0; y < height; y++) {
        memcpy(to, from, width);
        from += src_pitch;
        to += gSdlSurface->pitch;
    }

    if (gSdlTextureSurface != nullptr) {
        SDL_Rect srcRect = {dst_x, dst_y, width, height};
        SDL_Rect dstRect = srcRect;
        SDL_BlitSurface(gSdlSurface, &srcRect, gSdlTextureSurface, &dstRect);
    }
}

void VXW95_SetPaletteEntries(const unsigned char* entries, int start, int count)
{
    if (gSdlSurface == nullptr || gSdlSurface->format->palette == nullptr || entries == nullptr) {
        return;
    }
    if (start < 0 || start >= 256 || count <= 0) {
        return;
    }
    if (count > 256 - start) {
        count = 256 - start;
    }

    SDL_Color colors[256];
    for (int i = 0; i < count; i++) {
        colors[i].r = static_cast<Uint8>(entries[i * 3] << 2);
        colors[i].g = static_cast<Uint8>(entries[i * 3 + 1] << 2);
        colors[i].b = static_cast<Uint8>(entries[i * 3 + 2] << 2);
        colors[i].a = 255;
    }
    SDL_SetPaletteColors(gSdlSurface->format->palette, colors, start, count);
    convert_whole_screen();
}

void VXW95_SetPalette(const unsigned char* palette)
{
    VXW95_SetPaletteEntries(palette, 0, 256);
}

unsigned char* VXW95_GetPalette()
{
    if (gSdlSurface != nullptr && gSdlSurface->format->palette != nullptr) {
        const SDL_Palette* palette = gSdlSurface->format->palette;
        for (int i = 0; i < 256 && i < palette->ncolors; i++) {
            palette_copy[i * 3] = palette->colors[i].r >> 2;
            palette_copy[i * 3 + 1] = palette->colors[i].g >> 2;
            palette_copy[i * 3 + 2] = palette->colors[i].b >> 2;
        }
    }
    return palette_copy;
}

int screenGetWidth()
{
    return scr_size.right - scr_size.left + 1;
}

int screenGetHeight()
{
    return scr_size.bottom - scr_size.top + 1;
}

int screenGetVisibleHeight()
{
    return screenGetHeight() - 100;
}

void renderPresent()
{
    // Every loop and every step of a fade ends its frame here: the platform takes in what the player gave
    // meanwhile, so a press keeps about the time it came, even while nothing reads input.
    dxinput_take_in();
    // A failed rebuild after a resize leaves some of these null; skip the frame rather than crash.
    if (gSdlRenderer == nullptr || gSdlTexture == nullptr || gSdlTextureSurface == nullptr) {
        return;
    }
    if (!texture_surface_shared) {
        SDL_UpdateTexture(gSdlTexture, nullptr, gSdlTextureSurface->pixels, gSdlTextureSurface->pitch);
    }
    if (!texture_covers_target()) {
        SDL_RenderClear(gSdlRenderer);
    }
    SDL_RenderCopy(gSdlRenderer, gSdlTexture, nullptr, nullptr);
    SDL_RenderPresent(gSdlRenderer);
    if (present_hook != nullptr) {
        present_hook();
    }
}

void VXW95_set_present_hook(void (*hook)())
{
    present_hook = hook;
}

void handleWindowSizeChanged()
{
    destroyRenderer();
    if (gSdlWindow == nullptr) {
        return;
    }
    if (create_renderer(screenGetWidth(), screenGetHeight()) != 0) {
        return;
    }
    convert_whole_screen();
}

} // namespace drovane
