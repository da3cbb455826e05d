// Video modes, the platform window and the 8-bit palette screen that every window is finally copied to.
#pragma once

#include <atomic>
#include <cstddef>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace drovane {

struct Rect;

// Puts a rectangle of 8-bit pixels on the screen: source, source pitch, source height (unused),
// source x, source y, width, height, destination x, destination y.
using ScreenBlitFunc = void (*)(unsigned char* src, int src_pitch, int src_height, int src_x, int src_y, int width,
                                int height, int dst_x, int dst_y);
// A transparent cursor blit: the same plus the pixel value that is skipped.
using ScreenTransBlitFunc = void (*)(unsigned char* src, int src_pitch, int src_height, int src_x, int src_y,
                                     int width, int height, int dst_x, int dst_y, unsigned char trans);
using VideoModeFunc = int (*)();

// Platform objects. The window lives from the first mode start to the end of the process; the movie
// player also draws into gSdlSurface and gSdlTextureSurface directly.
extern SDL_Window* gSdlWindow;
extern SDL_Renderer* gSdlRenderer;
extern SDL_Texture* gSdlTexture;
extern SDL_Surface* gSdlTextureSurface;
extern SDL_Surface* gSdlSurface;

// The whole logical screen, inclusive; set by each mode start.
extern Rect scr_size;
// Set to VXW95_ShowRect by every mode start; the screendump swaps them for one redraw.
extern ScreenBlitFunc scr_blit;
extern ScreenBlitFunc mouse_blit;
// Cleared by every mode start; nothing sets it.
extern ScreenTransBlitFunc mouse_blit_trans;

// True while the window has the input focus; the event pump writes it, the audio thread reads it.
extern std::atomic<bool> VXW95_isActive;
// The window title, set by the window manager before the mode starts.
extern char VXW95_title[256];

// The 12 mode functions in mode-number order.
extern VideoModeFunc gfx_init[12];

// Mode functions: 0 on success, -1 on failure. The default size can be changed by "d1_res.ini".
int init_mode_320_200();
int init_mode_640_480();
int init_mode_640_480_16();
int init_mode_320_400();
int init_mode_640_400();
int init_mode_800_600();
int init_mode_1024_768();
int init_mode_1280_1024();
// Starts a mode of the given default size; the mode number is ignored and a non-zero flag fails.
int init_vesa_mode(int mode, int width, int height, int flag);
int get_start_mode();
void reset_mode();
// Frees the 8-bit screen surface; its palette is kept for the next mode start.
void VXW95_reset_mode();

// Creates window, renderer, streaming texture and texture surface unless a window exists. When no display can
// be reached it says why on standard error, in plain words, and fails.
int VXW95_init_window(int width, int height, bool fullscreen, int scale);
// Why the video driver SDL started (null when none started) shows nothing, in plain words for the player, or
// null when it is a real display or the one asked for. SDL falls back on its driver without a screen when the
// display drivers fail. requested is SDL_VIDEODRIVER, display and wayland DISPLAY and WAYLAND_DISPLAY (any null),
// sdl_error SDL's own reason.
const char* VXW95_display_problem(const char* driver, const char* requested, const char* display,
                                  const char* wayland, const char* sdl_error, char* out, size_t size);
// Creates the 8-bit screen surface, carrying over the palette of a previous one.
int VXW95_init_DirectDraw(int width, int height, int bits);
void destroyRenderer();
// Releases everything, the window too; the next mode start begins afresh. For tests and the process end.
void VXW95_close_window();

void VXW95_ShowRect(unsigned char* src, int src_pitch, int src_height, int src_x, int src_y, int width, int height,
                    int dst_x, int dst_y);
// Palette components are 6-bit (0 to 63).
void VXW95_SetPaletteEntries(const unsigned char* entries, int start, int count);
void VXW95_SetPalette(const unsigned char* palette);
unsigned char* VXW95_GetPalette();

int screenGetWidth();
int screenGetHeight();
// The height above the 100-pixel interface bar.
int screenGetVisibleHeight();

void renderPresent();
// Called after each frame is presented, with the 8-bit screen as shown: a test sees every frame the player does.
// Null removes it.
void VXW95_set_present_hook(void (*hook)());
void handleWindowSizeChanged();

// What a mode start asks of the platform after reading the host settings.
struct VideoModeRequest {
    int logical_width;
    int logical_height;
    int window_width;
    int window_height;
    int scale;
    bool fullscreen;
};

// The host's screen settings, -1 where not given: the size, windowed (0 or 1), and the doubling value
// (the scale less one).
struct VideoModeSettings {
    int width = -1;
    int height = -1;
    int windowed = -1;
    int scale_2x = -1;
};
// Fills in the settings it has. The game registers its reader at start-up; without one every mode opens
// full screen at its own size. Null removes the reader.
using VideoModeSettingsFunc = void (*)(VideoModeSettings* settings);
void VXW95_set_mode_settings_func(VideoModeSettingsFunc func);

// Applies the host settings to a default size. Values that are missing or make no sense (sizes not above
// 0, a negative scale) leave the defaults.
VideoModeRequest VXW95_read_mode_request(int width, int height);

} // namespace drovane
