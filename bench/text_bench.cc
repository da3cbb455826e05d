// Drawing a 640-pixel line of bitmap text beside what a user of SDL would write for the same line: one
// colour-keyed, run-length encoded 8-bit surface per glyph, blitted along the line. Both sides are
// checked to give the same bytes before either is timed.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "plib/db/db.h"
#include "plib/vxw/text.h"
#include "support/font_writer.h"
#include "support/scratch.h"

namespace {

using namespace drovane;

constexpr int kWidth = 640;
constexpr int kHeight = 12;
constexpr unsigned char kColor = 5;

// A font of 7-pixel glyphs and 1-pixel spacing with a checkered pattern, about half ink.
test::FontArt bench_font()
{
    test::FontArt art;
    art.height = kHeight;
    art.spacing = 1;
    art.glyphs.resize(128);
    for (int c = 32; c < 128; c++) {
        test::GlyphArt& g = art.glyphs[static_cast<size_t>(c)];
        g.width = 7;
        for (int y = 0; y < kHeight; y++) {
            g.rows.push_back((y + c) % 2 == 0 ? "#.#.#.#" : ".#.#.#.");
        }
    }
    return art;
}

std::string bench_line()
{
    std::string line;
    while (static_cast<int>(line.size()) * 8 < kWidth) {
        line.push_back(static_cast<char>('A' + line.size() % 26));
    }
    return line;
}

// The engine with the bench font loaded as font 0; ok is false when it did not load.
struct EngineText {
    test::ScratchDir dir;
    bool ok = false;

    EngineText()
    {
        test::write_file(dir.join("font0.fon"), test::font_file(bench_font()));
        db_init(nullptr, nullptr, dir.path().c_str(), 0);
        ok = VXW_text_init() == 0;
    }
    ~EngineText()
    {
        if (ok) {
            VXW_text_exit();
        }
        db_exit();
    }
    void draw(std::vector<unsigned char>& buf, const std::string& line)
    {
        text_to_buf(buf.data(), line.c_str(), kWidth, kWidth, kColor);
    }
};

// The SDL side: each glyph a surface holding the text colour on key 0, made once as a program would at
// start-up, then blitted at its place on the line.
struct SdlText {
    test::FontArt art = bench_font();
    std::array<SDL_Surface*, 128> glyphs{};
    SDL_Palette* palette = SDL_AllocPalette(256);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight + 1, 8, SDL_PIXELFORMAT_INDEX8);

    SdlText()
    {
        SDL_SetSurfacePalette(dst, palette);
        for (size_t c = 0; c < art.glyphs.size(); c++) {
            const test::GlyphArt& g = art.glyphs[c];
            if (g.width == 0) {
                continue;
            }
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, g.width, kHeight, 8, SDL_PIXELFORMAT_INDEX8);
            SDL_SetSurfacePalette(s, palette);
            for (int y = 0; y < kHeight; y++) {
                auto* row = static_cast<unsigned char*>(s->pixels) + y * s->pitch;
                for (int x = 0; x < g.width; x++) {
                    row[x] = g.rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#' ? kColor : 0;
                }
            }
            SDL_SetColorKey(s, SDL_TRUE, 0);
            SDL_SetSurfaceRLE(s, 1);
            glyphs[c] = s;
        }
    }
    ~SdlText()
    {
        for (SDL_Surface* s : glyphs) {
            SDL_FreeSurface(s);
        }
        SDL_FreeSurface(dst);
        SDL_FreePalette(palette);
    }
    void draw(const std::string& line)
    {
        int x = 0;
        for (const char ch : line) {
            SDL_Surface* g = glyphs[static_cast<unsigned char>(ch) & 127];
            if (g == nullptr) {
                continue;
            }
            if (x + g->w + art.spacing > kWidth) {
                break;
            }
            SDL_Rect at{x, 0, g->w, g->h};
            SDL_BlitSurface(g, nullptr, dst, &at);
            x += g->w + art.spacing;
        }
    }
    std::vector<unsigned char> bytes() const
    {
        std::vector<unsigned char> out;
        for (int y = 0; y < dst->h; y++) {
            const auto* row = static_cast<const unsigned char*>(dst->pixels) + y * dst->pitch;
            out.insert(out.end(), row, row + kWidth);
        }
        return out;
    }
};

// Both sides draw the line once on a cleared area; false when any byte differs or nothing was drawn.
bool outputs_agree(EngineText& engine, SdlText& sdl, const std::string& line)
{
    std::vector<unsigned char> buf(static_cast<size_t>(kWidth) * (kHeight + 1));
    engine.draw(buf, line);
    SDL_FillRect(sdl.dst, nullptr, 0);
    sdl.draw(line);
    const size_t ink = static_cast<size_t>(std::count(buf.begin(), buf.end(), kColor));
    return ink == static_cast<size_t>(kWidth / 8 * 7 * kHeight / 2) && sdl.bytes() == buf;
}

// Both sides set up and drawing the same bytes, or the benchmark skipped with the reason.
bool ready(benchmark::State& state, EngineText& engine, SdlText& sdl, const std::string& line)
{
    if (!engine.ok) {
        state.SkipWithError("font did not load");
        return false;
    }
    if (!outputs_agree(engine, sdl, line)) {
        state.SkipWithError("outputs differ");
        return false;
    }
    return true;
}

void BM_text_to_buf(benchmark::State& state)
{
    EngineText engine;
    SdlText sdl;
    const std::string line = bench_line();
    if (!ready(state, engine, sdl, line)) {
        return;
    }
    std::vector<unsigned char> buf(static_cast<size_t>(kWidth) * (kHeight + 1));
    for (auto _ : state) {
        engine.draw(buf, line);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_text_to_buf);

void BM_SDL_BlitSurface_glyphs(benchmark::State& state)
{
    EngineText engine;
    SdlText sdl;
    const std::string line = bench_line();
    if (!ready(state, engine, sdl, line)) {
        return;
    }
    for (auto _ : state) {
        sdl.draw(line);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_SDL_BlitSurface_glyphs);

} // namespace
