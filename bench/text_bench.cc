// Drawing a 640-pixel line of bitmap text beside a transparent copy of the same area.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "plib/db/db.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/text.h"
#include "support/font_writer.h"
#include "support/scratch.h"

namespace {

using namespace drovane;

constexpr int kWidth = 640;
constexpr int kHeight = 12;

// A font of 8-pixel glyphs with a checkered pattern, about half ink.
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

void BM_text_to_buf(benchmark::State& state)
{
    test::ScratchDir dir;
    test::write_file(dir.join("font0.fon"), test::font_file(bench_font()));
    db_init(nullptr, nullptr, dir.path().c_str(), 0);
    if (VXW_text_init() != 0) {
        state.SkipWithError("font did not load");
        db_exit();
        return;
    }
    std::string line;
    while (static_cast<int>(line.size()) * 8 < kWidth) {
        line.push_back(static_cast<char>('A' + line.size() % 26));
    }
    std::vector<unsigned char> buf(static_cast<size_t>(kWidth) * (kHeight + 1));
    for (auto _ : state) {
        text_to_buf(buf.data(), line.c_str(), kWidth, kWidth, 5);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
    VXW_text_exit();
    db_exit();
}
BENCHMARK(BM_text_to_buf);

void BM_trans_buf_to_buf_same_area(benchmark::State& state)
{
    std::vector<unsigned char> src(static_cast<size_t>(kWidth) * kHeight), dst(src.size());
    for (size_t i = 0; i < src.size(); i++) {
        src[i] = (i % 2) ? 5 : 0;
    }
    for (auto _ : state) {
        trans_buf_to_buf(src.data(), kWidth, kHeight, kWidth, dst.data(), kWidth);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kWidth / 8));
}
BENCHMARK(BM_trans_buf_to_buf_same_area);

} // namespace
