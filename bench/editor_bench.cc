// The character editor on the sample data set: one redraw of every panel, beside plain block copies of the
// same rectangles from the same background, the least any drawing of those rectangles pays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "game/screens/editor.h"
#include "game/screens/editor_local.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/world/map.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/sample_game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The game on the sample map, started once for the run.
SampleGame& world()
{
    static SampleGame w;
    return w;
}

struct Box {
    int x;
    int y;
    int width;
    int height;
};
// What a whole redraw of creation mode restores: the statistics' digits and words, both derived boxes, the
// skills with their counter, the traits, the card, the points counter and the three identity faces.
constexpr Box kBoxes[] = {
    {58, 37, 88, 24},    {58, 70, 88, 24},    {58, 103, 88, 24},  {58, 136, 88, 24},  {58, 169, 88, 24},
    {58, 202, 88, 24},   {58, 235, 88, 24},   {194, 46, 118, 108}, {194, 179, 116, 130}, {370, 0, 270, 252},
    {47, 353, 245, 100}, {345, 267, 277, 170}, {126, 282, 28, 24}, {9, 0, 284, 26},
};

// Runs the body inside an open creation-mode editor.
void inside_editor(benchmark::State& state, void (*body)(benchmark::State&))
{
    if (!world().ok()) {
        state.SkipWithError("the sample world did not start");
        return;
    }
    InputScript script(world().driver());
    script.then([&state, body] { body(state); }).code(27);
    if (editor_design(true) == -1) {
        state.SkipWithError("the editor did not open");
    }
}

void BM_EditorRedraw(benchmark::State& state)
{
    inside_editor(state, [](benchmark::State& s) {
        for (auto _ : s) {
            editor_draw_all();
            win_draw(edit_win);
        }
    });
}
BENCHMARK(BM_EditorRedraw)->Unit(benchmark::kMicrosecond);

// The reference: the same rectangles copied from the background, and the window shown.
void BM_BlitsOfTheSameRectangles(benchmark::State& state)
{
    inside_editor(state, [](benchmark::State& s) {
        for (auto _ : s) {
            for (const Box& b : kBoxes) {
                buf_to_buf(bckgnd + b.y * 640 + b.x, b.width, b.height, 640, win_buf + b.y * 640 + b.x, 640);
            }
            win_draw(edit_win);
        }
    });
}
BENCHMARK(BM_BlitsOfTheSameRectangles)->Unit(benchmark::kMicrosecond);

} // namespace
