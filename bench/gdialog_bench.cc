// One frame of the dialogue screen's talking head on the sample data set, with lip-synced speech running
// (the mixer stepped by hand, the lip-sync step and the head composed over its background, highlights and
// frame), beside plain block copies of the same rectangles and the same screen update, the least any drawing
// of that frame pays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "audio_engine.h"
#include "game/screens/gdialog.h"
#include "game/screens/gdialog_local.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/sound/lips.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/dialog_sample.h"
#include "support/sample_game.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kElder = 0x8000000;

// The game on the sample map with the dialogue screen open on the guard and the elder's head, started once.
class Screen {
public:
    Screen()
    {
        ok_ = game_.ok();
        game_.driver().set_tick_step(1);
        Script* script = nullptr;
        ok_ = ok_ && scr_ptr(WORLD_GUARD_SID, &script) == 0;
        if (ok_) {
            map_disable_bk_processes();
            dialog_target = script->owner;
            dialog_state_fix = 1;
            dialogue_just_started = 1;
            dialogue_head = kElder;
            ok_ = scr_dialogue_init(dialogue_head, 4) == 0 && gdialog_head_lips_art() != nullptr;
            audioEnginePause();
        }
    }
    bool ok() const { return ok_; }

private:
    SampleGame game_;
    bool ok_ = false;
};

Screen& screen()
{
    static Screen s;
    return s;
}

// One frame: a slice of speech mixed, the background work of the head, and the head composed with the mouth of
// the current phoneme.
void BM_TalkingHeadFrameWithLipSync(benchmark::State& state)
{
    if (!screen().ok()) {
        state.SkipWithError("the dialogue screen did not open");
        return;
    }
    std::vector<uint8_t> out(256);
    int frames = 0;
    for (auto _ : state) {
        if (!gdialog_speech_playing) {
            gdialog_setup_speech(DIALOG_SPEECH);
        }
        audioEngineMix(out.data(), static_cast<int>(out.size()));
        head_bk();
        talk_to_display_frame(gdialog_head_lips_art(), head_phoneme_lookup[head_phoneme_current % 48]);
        frames++;
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_TalkingHeadFrameWithLipSync)->Unit(benchmark::kMicrosecond);

// The same rectangles as plain copies: the 388 x 200 head area, the head's frame, the two highlights and the
// eight frame pieces, and the same update of the head area on screen.
void BM_BlitSameRectangles(benchmark::State& state)
{
    if (!screen().ok()) {
        state.SkipWithError("the dialogue screen did not open");
        return;
    }
    std::vector<unsigned char> head(388 * 200, 7);
    unsigned char* back = win_get_buf(dialogueBackWindow);
    const int pieces[8][4] = {{126, 14, 26, 26}, {488, 14, 26, 26}, {126, 188, 26, 26}, {488, 188, 26, 26},
        {152, 14, 336, 10}, {152, 204, 336, 10}, {126, 40, 10, 148}, {504, 40, 10, 148}};
    std::vector<unsigned char> piece(336 * 148, 3);
    for (auto _ : state) {
        buf_to_buf(head.data(), 388, 200, 388, back + 14 * 640 + 126, 640);
        trans_buf_to_buf(head.data(), 120, 150, 388, back + 64 * 640 + 260, 640);
        buf_to_buf(head.data(), 80, 30, 388, back + 15 * 640 + 426, 640);
        buf_to_buf(head.data(), 120, 20, 388, back + 192 * 640 + 129, 640);
        for (const auto& p : pieces) {
            trans_buf_to_buf(piece.data(), p[2], p[3], p[2], back + p[1] * 640 + p[0], 640);
        }
        Rect rect{126, 14, 514, 214};
        win_draw_rect(dialogueBackWindow, &rect);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitSameRectangles)->Unit(benchmark::kMicrosecond);

} // namespace

