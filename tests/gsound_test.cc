// The game sound layer on the real mixer (paused dummy device, mixing driven by hand): start-up from the
// sound settings, volumes, music from two directories, speech and effects.
#include "game/sound/gsound.h"

#include "audio_engine.h"
#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/world/object.h"
#include "int/sound.h"
#include "plib/vxw/vxw95.h"
#include "support/acm_writer.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

// The tone is a sawtooth that repeats every 64 samples and runs from -6400 to 6200. The sample
// count is the length of the whole buffer, whatever the number of channels.
std::vector<uint8_t> acm_tone(int samples, int channels = 1)
{
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; i++) {
        pcm[static_cast<size_t>(i)] = static_cast<int16_t>((i % 64) * 200 - 6400);
    }
    AcmOptions options;
    options.coding = 16;
    options.channels = channels;
    return acm_encode(pcm, options);
}

// The timer is accepted but its function is never called, so fades advance only when a test calls
// doTimerEvent itself and do not depend on real time.
int fakeAddTimer(uint32_t, uint32_t (*)(uint32_t, void*), void*)
{
    return 5;
}

bool fakeRemoveTimer(int)
{
    return true;
}

// The callback is a plain function without state of its own, so it reports through these two
// variables. SetUp clears them, since they outlive each test.
int gCallbackReason = 0;
int gCallbackCount = 0;

void recordCallback(void*, int reason)
{
    gCallbackReason = reason;
    gCallbackCount++;
}

class GSoundTest : public testing::Test {
protected:
    // Only settings and the fake timer are prepared here. The sound layer is not started, so a
    // test can change a setting first and then call start, or files and gsound_init.
    void SetUp() override
    {
        ASSERT_TRUE(config_init(&game_config));
        set("initialize", "1");
        set("sounds", "1");
        set("music", "1");
        set("speech", "1");
        for (const char* key : { "master_volume", "music_volume", "sndfx_volume", "speech_volume" }) {
            set(key, "22281");
        }
        set("cache_size", "448");
        set("music_path1", "sound\\music\\");
        set("music_path2", "cd\\music\\");
        gCallbackCount = 0;
        gCallbackReason = 0;
        soundSetTimerFuncs(fakeAddTimer, fakeRemoveTimer);
    }
    void TearDown() override
    {
        // The layer is closed while its settings and the scratch directory still exist, and the
        // working directory is restored before the fixture that owns the scratch directory is
        // destroyed. Some tests have already closed the layer; the result of this second call is
        // ignored.
        gsound_exit();
        gsound_background_callback_set(nullptr);
        gsound_speech_callback_set(nullptr);
        cwd.reset();
        config_exit(&game_config);
    }
    void set(const char* key, const char* value) { config_set_string(&game_config, "sound", key, value); }

    // Effects, speech and music in place; the working directory is the scratch directory (music lives on the host).
    void files()
    {
        // Effects and speech go into the game database, and the mixed case of the names is
        // deliberate cover for lookups such as HMXXXX01 for "hmxxxx01". They have to be written
        // before the database is opened.
        for (const char* name : { "ib1p1xx1", "toggle", "hmxxxx01", "wind", "CRBRUTAA" }) {
            ASSERT_TRUE(db.patch(std::string("sound/sfx/") + name + ".ACM", acm_tone(400)));
        }
        ASSERT_TRUE(db.patch("sound/speech/hello.ACM", acm_tone(300)));
        ASSERT_TRUE(write_file(db.dir.join("sound/music/first.ACM"), acm_tone(4000, 2)));
        ASSERT_TRUE(write_file(db.dir.join("cd/music/second.ACM"), acm_tone(4000, 2)));
        ASSERT_TRUE(write_file(db.dir.join("cd/music/third.ACM"), acm_tone(4000, 2)));
        ASSERT_NE(db.open(), DB_INVALID);
        // The music paths in the settings are relative, so music is found only while the scratch
        // directory is the working directory.
        cwd = std::make_unique<ScopedCwd>(db.dir.path());
    }
    void start()
    {
        files();
        ASSERT_EQ(gsound_init(), 0);
        // With the engine paused, sound advances only through the mixing calls in run_until, so a
        // playing sound cannot end between two checks.
        audioEnginePause();
        VXW95_isActive = true;
    }
    // Mixes and updates until the condition holds or a generous number of passes has gone by.
    template <typename F>
    bool run_until(F done)
    {
        // Mixing uses up the samples, and the update after it lets the layer deal with sounds that
        // have ended, so both are needed in each pass. The limit of 400 passes turns a condition
        // that never holds into a false result instead of a hang.
        std::vector<uint8_t> out(4096);
        for (int i = 0; i < 400 && !done(); i++) {
            audioEngineMix(out.data(), static_cast<int>(out.size()));
            gsound_bkg_proc();
        }
        return done();
    }

    // The working directory guard is declared after the database fixture and is therefore
    // destroyed first, even without the reset in TearDown.
    DbFixture db;
    std::unique_ptr<ScopedCwd> cwd;
};

TEST_F(GSoundTest, OffByConfigurationRefusesEverything)
{
    set("initialize", "0");
    files();
    // Being switched off is not an error, so starting reports 0, yet every later call must refuse,
    // and even closing reports -1 because nothing was started.
    EXPECT_EQ(gsound_init(), 0);
    EXPECT_EQ(gsound_background_play("first", 12, 13, 16), -1);
    EXPECT_EQ(gsound_speech_play("hello", 12, 13, 15), -1);
    EXPECT_EQ(gsound_play_sfx_file("toggle"), -1);
    EXPECT_EQ(gsound_set_master_volume(100), -1);
    EXPECT_EQ(gsound_exit(), -1);
}

TEST_F(GSoundTest, MusicPathsGainASeparatorOnlyWhenMissing)
{
    set("music_path1", "sound\\music");
    set("music_path2", "cd/music/");
    // The corrected path is written back to the settings, where it is read below. Either kind of
    // slash counts as a separator: "cd/music/" must not gain a second one.
    start();
    char* value = nullptr;
    ASSERT_TRUE(config_get_string(&game_config, "sound", "music_path1", &value));
    EXPECT_STREQ(value, "sound\\music\\");
    ASSERT_TRUE(config_get_string(&game_config, "sound", "music_path2", &value));
    EXPECT_STREQ(value, "cd/music/");
    EXPECT_EQ(gsound_init(), -1) << "twice";
}

TEST_F(GSoundTest, OversizedCacheFailsAfterTheMixerStartedAndWarnsOutsideDebugMode)
{
    set("cache_size", "262144");
    files();
    // The capture has to exist before the failing start, because the warning is issued during that
    // call.
    DebugCapture capture;
    EXPECT_EQ(gsound_init(), -1);
    EXPECT_NE(capture.text().find("cache_size line and run drovane again"), std::string::npos);
    // Nothing is left running: a corrected setting starts cleanly.
    set("cache_size", "448");
    EXPECT_EQ(gsound_init(), 0);
}

TEST_F(GSoundTest, VolumesScaleForTheMixerAndRejectOutOfRange)
{
    start();
    gsound_background_volume_set(32767);
    gsound_speech_volume_set(32767);
    // Of the three numbers, 12 starts playing at once where 10 only loads, 13 keeps the music in
    // memory, and 16 loops where 15 plays once.
    ASSERT_EQ(gsound_background_play("first", 12, 13, 16), 0);
    // Music is scaled by 0.94 and speech by 0.69, both cut to whole numbers: 32767 gives 30800 and
    // 22609, and a speech volume of 1000 gives 690. The master volume of 22281 is not part of
    // these figures.
    EXPECT_EQ(soundGetVolume(gsound_background_sound()), 30800);
    ASSERT_EQ(gsound_speech_play("hello", 12, 13, 15), 0);
    EXPECT_EQ(soundGetVolume(gsound_speech_sound()), 22609);
    gsound_speech_volume_set(1000);
    EXPECT_EQ(soundGetVolume(gsound_speech_sound()), 690);

    EXPECT_EQ(gsound_set_sfx_volume(32768), -1);
    EXPECT_EQ(gsound_set_sfx_volume(-1), -1);
    EXPECT_EQ(gsound_get_sfx_volume(), 22281);
    EXPECT_EQ(gsound_set_sfx_volume(32767), 0);
    // The call returns the volume that was in force before it. As 40000 is out of range, that
    // volume also stays, which the next check confirms.
    EXPECT_EQ(gsound_background_volume_get_set(40000), 32767);
    EXPECT_EQ(gsound_background_volume_get(), 32767);
    EXPECT_EQ(gsound_speech_volume_get_set(-5), 1000);
    EXPECT_EQ(gsound_speech_volume_get(), 1000);
}

TEST_F(GSoundTest, ZeroVolumeStopsMusicAndRaisingItRestartsTheLastRequest)
{
    start();
    ASSERT_EQ(gsound_background_play("first", 12, 13, 16), 0);
    ASSERT_NE(gsound_background_sound(), nullptr);

    // Zero does more than silence the music: it disables it and frees the sound. The layer
    // therefore has to remember the last request, name and modes included, to start it again when
    // the volume rises.
    gsound_background_volume_set(0);
    EXPECT_FALSE(gsound_background_is_enabled());
    EXPECT_EQ(gsound_background_sound(), nullptr);
    gsound_background_volume_set(100);
    EXPECT_TRUE(gsound_background_is_enabled());
    ASSERT_NE(gsound_background_sound(), nullptr);
    EXPECT_TRUE(soundPlaying(gsound_background_sound()));
    EXPECT_EQ(soundType(gsound_background_sound(), SOUND_TYPE_MEMORY), SOUND_TYPE_MEMORY) << "storage of the request";
    EXPECT_NE(soundFlags(gsound_background_sound(), SOUND_LOOPING), 0) << "loop of the request";

    // A master volume of zero must have the same effect on music as its own volume, and raising it
    // must bring the music back in the same way.
    EXPECT_EQ(gsound_set_master_volume(0), 0);
    EXPECT_FALSE(gsound_background_is_enabled());
    EXPECT_EQ(gsound_background_sound(), nullptr);
    EXPECT_EQ(gsound_set_master_volume(5000), 0);
    EXPECT_TRUE(gsound_background_is_enabled());
    EXPECT_NE(gsound_background_sound(), nullptr);
    EXPECT_EQ(gsound_get_master_volume(), 5000);
}

TEST_F(GSoundTest, StreamedMusicIsCopiedDownFromTheSecondDirectoryAndTheCopyRemoved)
{
    start();
    // Streamed music plays from the first directory. A track found only in the second one is
    // copied there under its own name, so these two paths show which copy exists at each step.
    std::string copy2 = db.dir.join("sound/music/second.ACM");
    std::string copy3 = db.dir.join("sound/music/third.ACM");
    EXPECT_EQ(gsound_background_play_level_music("second", 12), 0);
    EXPECT_TRUE(file_exists(copy2));
    EXPECT_EQ(gsound_background_play_level_music("third", 12), 0);
    EXPECT_FALSE(file_exists(copy2)) << "the previous copy goes first";
    EXPECT_TRUE(file_exists(copy3));
    EXPECT_TRUE(file_exists(db.dir.join("cd/music/second.ACM"))) << "originals stay";

    // Memory music falls back to the second directory without copying.
    EXPECT_EQ(gsound_background_play("second", 12, 13, 16), 0);
    EXPECT_FALSE(file_exists(copy2));
    // The failed request must not leave the earlier track in place: the old sound has already been
    // given up when the new name turns out to be missing.
    EXPECT_EQ(gsound_background_play("nowhere", 12, 13, 16), -1);
    EXPECT_EQ(gsound_background_sound(), nullptr);
    EXPECT_EQ(gsound_background_play("..\\first", 12, 13, 16), -1) << "names stay inside the directories";

    // Closing has to remove the last copy as well. Only the copy may go; the file in the second
    // directory is the original.
    gsound_exit();
    EXPECT_FALSE(file_exists(copy3));
    EXPECT_TRUE(file_exists(db.dir.join("cd/music/third.ACM")));
}

TEST_F(GSoundTest, PreloadedMusicStartsOnlyOnce)
{
    start();
    // Mode 10 loads the track and leaves it silent, so there is a sound that is not playing until
    // the preloaded start below.
    ASSERT_EQ(gsound_background_play("first", 10, 13, 16), 0);
    ASSERT_NE(gsound_background_sound(), nullptr);
    EXPECT_FALSE(soundPlaying(gsound_background_sound()));
    EXPECT_EQ(gsound_background_play_preloaded(), 0);
    EXPECT_TRUE(soundPlaying(gsound_background_sound()));
    // The track is already playing, so a second start must be refused and not begin it again.
    EXPECT_EQ(gsound_background_play_preloaded(), -1);
    gsound_background_pause();
    EXPECT_TRUE(soundPaused(gsound_background_sound()));
    gsound_background_unpause();
    EXPECT_EQ(gsound_background_stop(), 0);
    EXPECT_EQ(gsound_background_sound(), nullptr);
}

TEST_F(GSoundTest, AFadingTrackEndingLaterLeavesTheNewTrackInPlace)
{
    start();
    gsound_background_callback_set(recordCallback);
    // With fading on, the first track lives on beside the second for a while. Its end arrives when
    // the second one is already the current music.
    gsound_background_fade_set(1);
    // Played once, so the faded-out track is deleted (with its end callback) when the fade is done.
    ASSERT_EQ(gsound_background_play("first", 12, 13, 15), 0);
    ASSERT_EQ(gsound_background_play("second", 12, 13, 15), 0);
    Sound* second = gsound_background_sound();
    ASSERT_NE(second, nullptr);
    // Two seconds of fade steps, then the update that ends the first track.
    for (int i = 0; i < 60; i++) {
        doTimerEvent(40, nullptr);
        gsound_bkg_proc();
    }
    EXPECT_EQ(gsound_background_sound(), second);
    // The end of the faded track must neither clear the current sound nor reach the callback, or
    // the caller would take the new music for finished.
    EXPECT_EQ(gCallbackCount, 0);
    EXPECT_EQ(gsound_background_stop(), 0);
}

TEST_F(GSoundTest, SpeechEndsThroughItsCallback)
{
    start();
    gsound_speech_callback_set(recordCallback);
    EXPECT_EQ(gsound_speech_play("missing", 12, 13, 15), -1);
    ASSERT_EQ(gsound_speech_play("hello", 12, 13, 15), 0);
    // Speech ends inside an update, so the test keeps mixing until the callback has run. By then
    // the layer has dropped its sound, and there is nothing left for the preloaded start to play.
    ASSERT_TRUE(run_until([] { return gCallbackCount > 0; }));
    EXPECT_EQ(gCallbackReason, SOUND_CALLBACK_ENDED);
    EXPECT_EQ(gsound_speech_sound(), nullptr);
    EXPECT_EQ(gsound_speech_play_preloaded(), -1);
}

TEST_F(GSoundTest, AtMostFourEffectsAndEndsFreeTheirPlaces)
{
    start();
    Sound* effects[4];
    for (Sound*& s : effects) {
        s = gsound_load_sound("toggle", nullptr);
        ASSERT_NE(s, nullptr);
    }
    EXPECT_EQ(gsound_active_effect_count(), 4);
    // The fifth load must fail without touching the count; otherwise places would be lost with
    // every refused effect.
    EXPECT_EQ(gsound_load_sound("toggle", nullptr), nullptr);
    EXPECT_EQ(gsound_active_effect_count(), 4);

    gsound_delete_sfx(effects[3]);
    EXPECT_EQ(gsound_active_effect_count(), 3);
    EXPECT_EQ(gsound_play_sound(effects[0]), 0);
    gsound_delete_sfx(effects[0]);
    EXPECT_EQ(gsound_active_effect_count(), 3) << "a playing effect is not deleted";
    // Four were loaded, one was deleted and one is playing. When that one ends, its place is freed
    // by the update, and the two effects that never started remain.
    ASSERT_TRUE(run_until([] { return gsound_active_effect_count() == 2; }));

    EXPECT_EQ(gsound_load_sound("absent", nullptr), nullptr);
    EXPECT_EQ(gsound_active_effect_count(), 2) << "a failed load gives its place back";
    gsound_reset();
    EXPECT_EQ(gsound_active_effect_count(), 0);

    gsound_sfx_disable();
    // While effects are disabled the call fails and takes no place. After enabling, one effect
    // with its own volume and two button sounds give the count of 3.
    EXPECT_EQ(gsound_play_sfx_file("toggle"), -1);
    gsound_sfx_enable();
    EXPECT_EQ(gsound_play_sfx_file_volume("toggle", 16384), 0);
    gsound_red_butt_press(0, 0);
    gsound_toggle_butt_release(0, 0);
    EXPECT_EQ(gsound_active_effect_count(), 3);
}

TEST_F(GSoundTest, CritterEffectsFallBackToGenericNames)
{
    // These files exist but cannot be decoded. For the first, the generic HMXXXX01 is there to
    // take over; for the second there is no HMXXXX02, so the load must fail.
    ASSERT_TRUE(db.patch("sound/sfx/NMDAMG01.ACM", acm_invalid_band(400)));
    ASSERT_TRUE(db.patch("sound/sfx/NMDAMG02.ACM", acm_invalid_band(400)));
    // A header of no samples opens through the cache but cannot be loaded; each try gives its handle back.
    ASSERT_TRUE(db.patch("sound/sfx/NMEMPT02.ACM", acm_invalid_band(0)));
    start();
    Object critter {};
    critter.fid = 1 << 24; // a critter; the rules give it statistic 0 (male) for now
    Object item {};
    struct Case {
        const char* name;
        Object* object;
        bool loads;
    } cases[] = {
        { "HAXXXX01", &critter, true },  // 'A' takes the critter's gender
        { "NMABCD01", &critter, true },  // 'N' and 'M': HMXXXX + the rest
        { "NFABCD02", &critter, false }, // no HFXXXX02 nor HMXXXX02
        { "HAXXXX01", &item, false },    // only critters fall back
        { "HAXXXX01", nullptr, false },
        { "CRHULKAA", nullptr, true },   // the fixed alias table: its effects are CRBRUT's
        { "CRHUSKAA", &item, true },
        { "CRHULKAB", nullptr, false },
        // An effect that cannot be decoded fails its load like a missing one, so the generic name is tried.
        { "NMDAMG01", &critter, true },
        { "NMDAMG02", &critter, false },
        { "NMEMPT02", &critter, false }, { "NMEMPT02", &critter, false }, { "NMEMPT02", &critter, false },
        { "NMEMPT02", &critter, false }, { "NMEMPT02", &critter, false },
        { "HAXXXX01", &critter, true }, // the cache still has its four handles
    };
    for (const Case& c : cases) {
        Sound* s = gsound_load_sound(c.name, c.object);
        EXPECT_EQ(s != nullptr, c.loads) << c.name;
        if (s != nullptr) {
            // A loaded effect is deleted at once so that each row starts with all four places
            // free. The count must be 0 after failures too, since a failed load may have taken a
            // place before it tried the generic name.
            gsound_delete_sfx(s);
        }
        EXPECT_EQ(gsound_active_effect_count(), 0) << c.name;
    }
}

} // namespace
