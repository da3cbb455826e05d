// The talking head of the dialogue screen: idle fidgets, mood transitions and lip-synced speech, composed over
// the background picture inside the screen's frame.
#include <algorithm>
#include <cstdio>

#include "fps_limiter.h"
#include "game/rules/roll.h"
#include "game/screens/gdialog.h"
#include "game/screens/gdialog_local.h"
#include "game/sound/lips.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "int/sound.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Animates a character's head by redrawing the whole head area for each new frame. head_bk chooses
// the frame: while speech plays it follows the phonemes, otherwise it steps the current fidget or
// waits out a rest, and talk_to_display_frame composes the result. talk_to_critter_reacts plays a
// transition to its end and then sets up a fidget in the new mood. Speech and idling both need a
// fidget locked by talk_to_set_up_fidget, since head_bk stops early without one. Fidget and lip
// art stay locked between calls until they are replaced or gdialog_head_release lets them go.
extern unsigned char* light_BlendTable;
extern unsigned char* dark_BlendTable;
extern unsigned char* upperHighlight;
extern unsigned char* lowerHighlight;
extern int upperHighlightWidth;
extern int upperHighlightHeight;
extern int lowerHighlightWidth;
extern int lowerHighlightHeight;

int fidgetFID = -1;
int fidgetAnim = -1;
Art* fidgetFp = nullptr;
CacheEntry* fidgetKey = nullptr;
int fidgetFrameCounter = 0;
// Stamp of the last fidget frame drawn; the rest between two fidgets is counted from it too.
uint32_t fidgetLastTime = 0;
int fidgetTocksPerFrame = 0;
// Nonzero while the head rests on frame 0 after a fidget or a speech; head_bk then waits
// tocksWaiting milliseconds before choosing the next one.
int can_start_new_fidget = 0;
int tocksWaiting = 10000;
// Grows by the length of each rest and is halved into the fidget roll, so a long silence favours
// the higher variants.
int dialogue_seconds_since_last_input = 0;
int lipsFID = -1;
Art* lipsFp = nullptr;
CacheEntry* lipsKey = nullptr;
bool gdialog_speech_playing = false;
int backgroundIndex = 2;
Art* gdialog_head_shown_art = nullptr;
int gdialog_head_shown_frame = -1;

// Indexed by phoneme code, giving a frame of the lip art. The highest entry is 8, so lip art with
// nine frames covers the whole table.
const unsigned char head_phoneme_lookup[48] = {
    0, 3, 1, 1, 3, 1, 1, 1, 7, 8, 7, 3, 1, 8, 1, 7, 7, 6, 6, 2, 2, 2, 2, 4,
    4, 5, 5, 2, 2, 2, 2, 2, 6, 2, 2, 5, 8, 2, 2, 2, 2, 8, 0, 0, 0, 0, 0, 0,
};

namespace {

constexpr int kHeadWidth = 388;
constexpr int kHeadHeight = 200;
constexpr int kBackPitch = 640;
constexpr int kHeadLeft = 126;
constexpr int kHeadTop = 14;
constexpr int kLipCodeGood = 9;
constexpr int kLipCodeNeutral = 10;
constexpr int kLipCodeBad = 11;
constexpr const char* kReactStrs[3] = {"Said Good", "Said Neutral", "Said Bad"};

// Lip code of the art now locked, -1 when none. It does not record the head, so a change of head
// must go through unlock_lips or the old mouth would be kept.
int lipsCode = -1;
// Running sum of the horizontal shifts of the frames drawn since frame 0.
int hotSpotSum = 0;

int ms_per_frame(Art* art)
{
    int fps = art_frame_fps(art);
    // Art without a usable rate plays at 100 ms a frame, which also avoids a division by zero.
    return fps > 0 ? 1000 / fps : 100;
}

bool head_panel_exists()
{
    return headWindowBuffer != nullptr;
}

void unlock_fidget()
{
    // The mood in fidgetAnim survives this, so the next fidget can be chosen from it;
    // gdialog_head_clear_fidget forgets the mood as well.
    if (fidgetKey != nullptr) {
        art_ptr_unlock(fidgetKey);
    }
    fidgetKey = nullptr;
    fidgetFp = nullptr;
}

void unlock_lips()
{
    if (lipsKey != nullptr && art_ptr_unlock(lipsKey) == -1) {
        debug_printf("Failure unlocking lips frame!\n");
    }
    lipsKey = nullptr;
    lipsFp = nullptr;
    lipsFID = -1;
    lipsCode = -1;
}

// The mouth for a phoneme: a code outside the table, or a frame the lip art lacks, shows the rest frame.
int lip_frame(int phoneme)
{
    if (phoneme < 0 || phoneme >= static_cast<int>(sizeof(head_phoneme_lookup))) {
        return 0;
    }
    int frame = head_phoneme_lookup[phoneme];
    if (lipsFp == nullptr || frame >= art_frame_max_frame(lipsFp)) {
        return 0;
    }
    return frame;
}

void blend(unsigned char* back, int x, int y, const unsigned char* art, int width, int height,
    const unsigned char* table)
{
    if (art == nullptr || table == nullptr) {
        return;
    }
    for (int row = 0; row < height; row++) {
        int dy = y + row;
        if (dy < 0 || dy >= 480) {
            continue;
        }
        for (int col = 0; col < width; col++) {
            int dx = x + col;
            if (dx < 0 || dx >= kBackPitch) {
                continue;
            }
            // A nonzero p picks one of 16 rows of 256 entries: 255 gives row 0 and 1 gives row 15.
            // Zero would give row 16, past those rows, so it takes row 0 directly. The result
            // replaces the pixel in place, so a second pass over the same pixels applies the table
            // twice.
            unsigned char p = art[row * width + col];
            unsigned char& d = back[dy * kBackPitch + dx];
            d = p != 0 ? table[((256 - p) >> 4) * 256 + d] : table[d];
        }
    }
}

// Shows a frame of art and counts the time from now.
void show_frame(Art* art, int frame)
{
    // Only draws; the callers take the new time stamp themselves after this returns.
    if (head_panel_exists()) {
        talk_to_display_frame(art, frame);
    }
}

// Waits out the rest of a frame's time, presenting as the modal loops do.
void wait_frame(uint32_t since, int ms)
{
    sharedFpsLimiter.mark();
    uint32_t spent = elapsed_time(since);
    // Comparing first keeps the unsigned subtraction from wrapping when the frame is already late.
    // A late frame skips the wait but is still presented.
    if (spent < static_cast<uint32_t>(ms)) {
        block_for_tocks(static_cast<uint32_t>(ms) - spent);
    }
    renderPresent();
    sharedFpsLimiter.throttle();
}

} // namespace

Art* gdialog_head_fidget_art()
{
    return fidgetFp;
}

Art* gdialog_head_lips_art()
{
    return lipsFp;
}

void gdialog_head_clear_fidget()
{
    unlock_fidget();
    fidgetFID = -1;
    fidgetAnim = -1;
    fidgetFrameCounter = 0;
}

void gdialog_head_release()
{
    gdialog_head_clear_fidget();
    // The next conversation's head starts with a fidget, not the rest this one ended in.
    can_start_new_fidget = 0;
    unlock_lips();
}

void talk_to_set_up_fidget(int head, int mood)
{
    // Moods 1, 4 and 7 are good, neutral and bad. Lip art is reloaded only when the code changes,
    // so successive fidgets in one mood share it.
    int lip_code = mood == 1 ? kLipCodeGood : mood == 7 ? kLipCodeBad : kLipCodeNeutral;
    if (lipsCode != lip_code) {
        unlock_lips();
        lipsFID = art_id(OBJ_TYPE_HEAD, fid_index(head), lip_code, 0, 0);
        lipsFp = art_ptr_lock(lipsFID, &lipsKey);
        if (lipsFp == nullptr) {
            debug_printf("failure!\n");
            lipsFID = -1;
        } else {
            lipsCode = lip_code;
        }
    }

    int count = art_head_fidgets(art_id(OBJ_TYPE_HEAD, fid_index(head), mood, 0, 0));
    // Leaving here keeps the previous fidget, its lock and its mood untouched, though the lip art
    // may already have changed.
    if (count < 1) {
        debug_printf("\tError - No available fidgets for given frame id\n");
        return;
    }
    // With three fidgets, a roll of 60 after 40 idle seconds becomes 80 and picks variant 3, where
    // the bare roll would pick 2. The idle count is cleared only in the three-fidget case.
    int r = roll_random(1, 100) + dialogue_seconds_since_last_input / 2;
    int variant = count;
    if (count == 2) {
        variant = r <= 67 ? 1 : 2;
    } else if (count == 3) {
        dialogue_seconds_since_last_input = 0;
        variant = r <= 51 ? 1 : r <= 76 ? 2 : 3;
    }
    debug_printf("Choosing fidget %d out of %d\n", variant, count);

    // The old lock must go before fidgetKey is overwritten, or its cache entry could no longer be
    // unlocked.
    unlock_fidget();
    fidgetFID = art_id(OBJ_TYPE_HEAD, fid_index(head), mood, variant, 0);
    fidgetFp = art_ptr_lock(fidgetFID, &fidgetKey);
    if (fidgetFp == nullptr) {
        debug_printf("failure!\n");
    }
    fidgetFrameCounter = 0;
    // A zero stamp measures the first frame's wait from time zero rather than from the previous
    // fidget's last frame.
    fidgetLastTime = 0;
    fidgetAnim = mood;
    fidgetTocksPerFrame = fidgetFp != nullptr ? ms_per_frame(fidgetFp) : 0;
}

void talk_to_critter_reacts(int reaction)
{
    int result;
    if (gdialog_call_hooked("talk_to_critter_reacts", reaction, 0, &result)) {
        return;
    }
    debug_printf("Dialogue Reaction: ");
    // A script passes any integer; one outside -1 to 1 names no reaction (and reaction + 1 could overflow).
    if (reaction >= -1 && reaction <= 1) {
        debug_printf("%s\n", kReactStrs[reaction + 1]);
    }
    dialogue_seconds_since_last_input = 0;

    int transition = -1;
    int mood = fidgetAnim;
    if (reaction == -1) {
        // Reaction -1 moves one step towards good and 1 one step towards bad. The transition code
        // is the current mood minus or plus one: neutral 4 gives 3 on the way to 1, or 5 on the
        // way to 7. At either end the mood stays, but its transition (0 or 8) still plays.
        transition = fidgetAnim == 1 ? 0 : fidgetAnim == 4 ? 3 : fidgetAnim == 7 ? 6 : -1;
        mood = fidgetAnim == 7 ? 4 : 1;
    } else if (reaction == 1) {
        transition = fidgetAnim == 1 ? 2 : fidgetAnim == 4 ? 5 : fidgetAnim == 7 ? 8 : -1;
        mood = fidgetAnim == 1 ? 4 : 7;
    }
    // Reached by a neutral or unknown reaction, and when no mood is set; the current fidget
    // carries on.
    if (transition == -1) {
        return;
    }
    if (dialogue_head == -1) {
        gdialog_head_clear_fidget();
        talk_to_display_frame(nullptr, 0);
        unlock_lips();
        return;
    }
    // Without a panel the transition is skipped, but the mood below still changes.
    if (fidgetFp != nullptr && head_panel_exists()) {
        talk_to_play_transition(transition);
    }
    talk_to_set_up_fidget(dialogue_head, mood);
}

void talk_to_play_transition(int code)
{
    // Every path below must reach mouse_show at the end, so failures are logged rather than
    // returned from.
    mouse_hide();
    debug_printf("Starting transition...\n");
    if (fidgetFp != nullptr && head_panel_exists()) {
        debug_printf("Waiting for fidget to complete...\n");
        int frames = art_frame_max_frame(fidgetFp);
        // Runs the fidget out from the frame head_bk had reached, so the transition does not cut
        // in mid-movement. This blocks until the last frame is drawn.
        while (fidgetFrameCounter < frames) {
            wait_frame(fidgetLastTime, fidgetTocksPerFrame);
            talk_to_display_frame(fidgetFp, fidgetFrameCounter);
            fidgetLastTime = get_time();
            fidgetFrameCounter++;
        }
        if (fidgetKey != nullptr && art_ptr_unlock(fidgetKey) == -1) {
            debug_printf("\tError unlocking fidget in transition func...");
        }
        // No fidget is locked from here on; the caller must set up a new one or head_bk has
        // nothing to animate.
        fidgetKey = nullptr;
        fidgetFp = nullptr;
    }
    CacheEntry* key = nullptr;
    Art* art = art_ptr_lock(art_id(OBJ_TYPE_HEAD, fid_index(dialogue_head), code, 0, 0), &key);
    if (art == nullptr) {
        debug_printf("\tError locking transition...\n");
    } else {
        int frames = art_frame_max_frame(art);
        int ms = ms_per_frame(art);
        uint32_t last = get_time();
        for (int frame = 0; frame < frames; frame++) {
            // The first frame waits no time, yet the call still presents the fidget's last frame
            // before it is drawn over.
            wait_frame(last, frame == 0 ? 0 : ms);
            show_frame(art, frame);
            last = get_time();
        }
        if (art_ptr_unlock(key) == -1) {
            debug_printf("\tError unlocking transition...\n");
        }
    }
    debug_printf("Finished transition...\n");
    mouse_show();
}

void talk_to_display_frame(Art* art, int frame)
{
    if (headWindowBuffer == nullptr || dialogueBackWindow == -1) {
        return;
    }
    unsigned char* back = win_get_buf(dialogueBackWindow);
    // Recorded before anything is locked or copied, so these tell what was asked for even if the
    // art's data then fails to load.
    gdialog_head_shown_art = art;
    gdialog_head_shown_frame = frame;
    if (art != nullptr) {
        // Shifts are relative to the frame before, so an animation has to start at frame 0 to be
        // placed correctly. Shifts of 0, 2 and -1 put three frames at 0, 2 and 1.
        if (frame == 0) {
            hotSpotSum = 0;
        }
        CacheEntry* key = nullptr;
        // The picture goes down first because the head is copied with transparency and would
        // otherwise leave the previous frame showing around it. It is unlocked only after the
        // copy, as data points into the locked art.
        Art* picture = art_ptr_lock(art_id(OBJ_TYPE_BACKGROUND, backgroundIndex, 0, 0, 0), &key);
        if (picture == nullptr) {
            debug_printf("\tError locking background in display...\n");
        } else {
            unsigned char* data = art_frame_data(picture, 0, 0);
            if (data == nullptr) {
                debug_printf("\tError getting background data in display...\n");
            } else {
                int w = std::min(art_frame_width(picture, 0, 0), kHeadWidth);
                int h = std::min(art_frame_length(picture, 0, 0), kHeadHeight);
                buf_to_buf(data, w, h, art_frame_width(picture, 0, 0), headWindowBuffer, kBackPitch);
            }
            art_ptr_unlock(key);
        }
        int shift_x = 0;
        int shift_y = 0;
        art_frame_hot(art, frame, 0, &shift_x, &shift_y);
        hotSpotSum += shift_x;
        int offset_x = 0;
        int offset_y = 0;
        art_frame_offset(art, 0, &offset_x, &offset_y);
        unsigned char* data = art_frame_data(art, frame, 0);
        int width = art_frame_width(art, frame, 0);
        int height = art_frame_length(art, frame, 0);
        if (data == nullptr) {
            debug_printf("\tError getting head data in display...\n");
        } else {
            // Centred across and standing on the bottom edge, before offsets. Art 400 wide with no
            // shifts gets x = -6.
            int x = (kHeadWidth - width) / 2 + offset_x + hotSpotSum;
            int y = kHeadHeight - height + offset_y;
            if (y < 0 || kHeadHeight - height + offset_y < 0) {
                y = kHeadHeight - height;
            }
            // Cut to the head area: art of any size or offset stays inside it.
            int src_x = std::max(0, -x);
            int src_y = std::max(0, -y);
            // For that 400-wide art, src_x is 6 and w is min(400, 394) - 6 = 388, exactly the
            // area's width. Art wholly outside gives w or h of zero or less and is not drawn.
            int w = std::min(width, kHeadWidth - x) - src_x;
            int h = std::min(height, kHeadHeight - y) - src_y;
            if (w > 0 && h > 0) {
                trans_buf_to_buf(data + src_y * width + src_x, w, h, width,
                    headWindowBuffer + (y + src_y) * kBackPitch + x + src_x, kBackPitch);
            }
        }
    } else if (display_win != -1) {
        int width = win_width(display_win);
        int height = win_height(display_win);
        unsigned char* view = win_get_buf(display_win);
        int x = (width - kHeadWidth) / 2;
        int y = (height - 232) / 2;
        // A 640 x 480 view is read from x 126, y 124. The far edges need checking too: a width of
        // 387 rounds x to 0 and only the right edge test refuses it. A view that is too small
        // leaves the panel as it was.
        if (view != nullptr && x >= 0 && y >= 0 && x + kHeadWidth <= width && y + kHeadHeight <= height) {
            buf_to_buf(view + y * width + x, kHeadWidth, kHeadHeight, width, headWindowBuffer, kBackPitch);
        }
    }

    // The highlights and frame pieces go over the finished head, so they must follow both branches
    // above.
    blend(back, 426, 15, upperHighlight, upperHighlightWidth, upperHighlightHeight, light_BlendTable);
    blend(back, 129, 212 - lowerHighlightHeight, lowerHighlight, lowerHighlightWidth, lowerHighlightHeight,
        dark_BlendTable);
    gdialog_draw_frame_pieces();
    Rect rect{kHeadLeft, kHeadTop, 514, 214};
    win_draw_rect(dialogueBackWindow, &rect);
}

void gdialog_setup_speech(const char* audioFileName)
{
    char name[16];
    if (dialogue_head == -1 || art_get_base_name(OBJ_TYPE_HEAD, fid_index(dialogue_head), name) != 0) {
        return;
    }
    if (lips_load_file(audioFileName, name) != 0 || lip_info.sound == nullptr) {
        return;
    }
    // Set only once a sound exists, because head_bk polls lip_info.sound for as long as this is
    // true.
    gdialog_speech_playing = true;
    lips_play_speech();
    debug_printf("Starting lipsynch speech");
}

void gdialog_free_speech()
{
    // The flag makes a second call do nothing, so the speech is freed once however it ends.
    if (gdialog_speech_playing) {
        debug_printf("Ending lipsynch system");
        gdialog_speech_playing = false;
        lips_free_speech();
    }
}

int gdialog_set_background(int index)
{
    int result;
    if (gdialog_call_hooked("gdialog_set_background", index, 0, &result)) {
        return result;
    }
    // -1 keeps the current picture and is still returned. A new index shows at the next head frame
    // drawn, not at once.
    if (index != -1) {
        backgroundIndex = index;
    }
    return index;
}

void gDialogEnableBK()
{
    int result;
    if (gdialog_call_hooked("gDialogEnableBK", 0, 0, &result)) {
        return;
    }
    // The talking head's process belongs to a conversation on screen: a movie a script plays elsewhere must
    // not leave it running behind the map.
    if (gdialog_state == 1) {
        add_bk_process(head_bk);
    }
}

void gDialogDisableBK()
{
    int result;
    if (gdialog_call_hooked("gDialogDisableBK", 0, 0, &result)) {
        return;
    }
    // Not tied to gdialog_state, unlike the enabling, so the process can be removed after the
    // conversation has left the talk state.
    remove_bk_process(head_bk);
}

void head_bk()
{
    // Runs before the fidget test so that mode switches go on even when no head is shown.
    gdialog_head_mode_work();
    if (fidgetFp == nullptr) {
        return;
    }
    if (gdialog_speech_playing) {
        lips_bkg_proc();
        if (lips_draw_head != 0) {
            if (head_panel_exists() && lipsFp != nullptr) {
                talk_to_display_frame(lipsFp, lip_frame(head_phoneme_current));
            }
            // Cleared even when nothing could be drawn, so a missed mouth is dropped rather than
            // shown late.
            lips_draw_head = 0;
        }
        if (!soundPlaying(lip_info.sound)) {
            gdialog_free_speech();
            if (head_panel_exists() && lipsFp != nullptr) {
                talk_to_display_frame(lipsFp, 0);
            }
            // The rest is measured from the last fidget frame, as speech does not move
            // fidgetLastTime. A speech longer than tocksWaiting is therefore followed by a new
            // fidget on the next call.
            can_start_new_fidget = 1;
            dialogue_seconds_since_last_input = 3;
            fidgetFrameCounter = 0;
        }
        return;
    }
    if (can_start_new_fidget != 0) {
        if (elapsed_time(fidgetLastTime) >= static_cast<uint32_t>(tocksWaiting)) {
            can_start_new_fidget = 0;
            // Must use the rest just finished, so it comes before the new roll: 10000 adds 10
            // seconds. The next rest is 4 to 7 seconds.
            dialogue_seconds_since_last_input += tocksWaiting / 1000;
            tocksWaiting = 4000 + 1000 * roll_random(0, 3);
            fidgetFrameCounter = 0;
            talk_to_set_up_fidget(dialogue_head, fidgetAnim);
        }
        return;
    }
    if (elapsed_time(fidgetLastTime) >= static_cast<uint32_t>(fidgetTocksPerFrame)) {
        // Ten frames are shown as 0 to 9, then frame 0 once more as the resting pose, which also
        // clears the summed shifts.
        if (fidgetFrameCounter >= art_frame_max_frame(fidgetFp)) {
            show_frame(fidgetFp, 0);
            can_start_new_fidget = 1;
        } else {
            show_frame(fidgetFp, fidgetFrameCounter);
            fidgetFrameCounter++;
        }
        fidgetLastTime = get_time();
    }
}

} // namespace drovane
