// The character editor on the sample data set: its window and panels, creation driven by clicks and keys
// (held buttons on the injected clock, the identity windows, the checks made at Done), the click areas, the
// level-up visit and its rewards, cancelling back to the entry state, and a quit request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/rules/critter.h"
#include "game/base/game_shared.h"
#include "game/base/game_vars.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor.h"
#include "game/screens/editor_local.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/moviefx.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/cycle_shown.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/bytes.h"
#include "support/rules_writer.h"
#include "support/screen_shot.h"
#include "support/sample_world.h"
#include "support/scratch.h"
#include "support/shell_game.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

struct Box {
    std::string title;
    std::vector<std::string> lines;
};
std::vector<Box> boxes;
// What a recorded box answers (1 the first button, 0 the second).
int box_answer = 0;

int record_box(const char* title, const char** lines, int count, int /*flags*/)
{
    Box box{title != nullptr ? title : "", {}};
    for (int i = 0; i < count; i++) {
        box.lines.push_back(lines[i]);
    }
    boxes.push_back(box);
    return box_answer;
}

const EditorTestHooks kHooks = {record_box};

class Editor : public SampleMapGame {
protected:
    void SetUp() override
    {
        SampleMapGame::SetUp();
        boxes.clear();
        box_answer = 0;
    }

    // Runs a visit over the scripted passes; its result.
    int run(bool creation, const std::function<void(InputScript&)>& script)
    {
        InputScript steps(driver);
        script(steps);
        int result = editor_design(creation);
        EXPECT_EQ(steps.overruns(), 0) << "the editor stayed open past its script";
        return result;
    }

    static unsigned char pixel(int x, int y) { return win_buf[y * 640 + x]; }

    // Whether the rectangle of the editor window shows the glyph of the digit strip.
    static bool shows_digit(int x, int y, int set, int digit)
    {
        for (int row = 0; row < 24; row++) {
            for (int col = 0; col < 14; col++) {
                int strip = grphbmp[EDITOR_ART_DIGITS][row * GInfo[EDITOR_ART_DIGITS].width + set + digit * 14 + col];
                if (pixel(x + col, y + row) != strip) {
                    return false;
                }
            }
        }
        return true;
    }

    // How many pixels of the rectangle have the colour.
    static int count(int x, int y, int w, int h, int color)
    {
        int n = 0;
        for (int row = y; row < y + h; row++) {
            for (int col = x; col < x + w; col++) {
                n += pixel(col, row) == color ? 1 : 0;
            }
        }
        return n;
    }

    // A fresh character of the creation screen: primaries 5, no tags or traits, 5 points.
    void fresh_character()
    {
        trait_set(-1, -1);
        for (int k = 0; k < 7; k++) {
            stat_set_base(obj_dude, k, 5);
            stat_set_bonus(obj_dude, k, 0);
        }
        int none[4] = {-1, -1, -1, -1};
        skill_set_tags(none, 4);
        perk_reset();
        CharEditInit();
        stat_recalc_derived(obj_dude);
    }
};

TEST_F(Editor, CreationDrawsEveryPanelOnItsBackground)
{
    fresh_character();
    int tags[4] = {3, 8, -1, -1};
    skill_set_tags(tags, 4);
    trait_set(2, -1);
    stat_set_base(obj_dude, STAT_LUCK, 10);
    character_points = 0;
    bool checked = false;
    run(true, [&](InputScript& s) {
        s.then([&] {
            ASSERT_NE(edit_win, -1);
            // The points and both tag slots left: big digits 0 and 0, 1.
            EXPECT_TRUE(shows_digit(126, 282, 0, 0));
            EXPECT_TRUE(shows_digit(140, 282, 0, 0));
            EXPECT_TRUE(shows_digit(522, 228, 0, 0));
            EXPECT_TRUE(shows_digit(536, 228, 0, 1)) << "one tag slot is left, not counted as two";
            // Statistics 5 and 10.
            EXPECT_TRUE(shows_digit(58, 37, 0, 0));
            EXPECT_TRUE(shows_digit(72, 37, 0, 5));
            EXPECT_TRUE(shows_digit(58, 235, 0, 1));
            EXPECT_TRUE(shows_digit(72, 235, 0, 0));
            text_font(101);
            int h = text_height();
            // The first statistic is selected, its word in the selected colour; tagged skills grey.
            EXPECT_GT(count(103, 37 + 8, 40, h, colorTable[32747]), 0);
            EXPECT_GT(count(380, 27 + 3 * (h + 1), 150, h, colorTable[21140]), 0);
            EXPECT_EQ(count(380, 27 + 4 * (h + 1), 150, h, colorTable[21140]), 0);
            EXPECT_GT(count(380, 27 + 4 * (h + 1), 150, h, colorTable[992]), 0);
            // The chosen trait, and the card of strength: black text on the paper and its picture.
            EXPECT_GT(count(47, 353 + 2 * (h + 3), 140, h, colorTable[21140]), 0);
            EXPECT_GT(count(348, 272, 130, 20, colorTable[0]), 20);
            // The picture's ink (the darkest grey of the sample palette) on the paper.
            EXPECT_GT(count(484, 309, 120, 96, 5), 100);
            // The fixed labels beside the buttons.
            text_font(103);
            EXPECT_GT(count(475, 454, 40, text_height(), colorTable[18979]), 0);
            checked = true;
        });
        keep_shot(s, "editor-create");
        s.code(27);
    });
    EXPECT_TRUE(checked);
}

// The word of a statistic just raised is lit in the light yellow of the selected line after the palette's
// colour cycle ran on the map: the highlight's entry is not one the cycle turns.
TEST_F(Editor, TheChangedStatisticsWordStaysLightAfterTheColourCycleRan)
{
    fresh_character();
    int lit = 0;
    CycledEntries turned = run_colour_cycle(driver, 4);
    run(true, [&](InputScript& s) {
        s.code(EDITOR_STAT_PLUS + STAT_AGILITY).code(EDITOR_STAT_RELEASE).idle().then([&] {
            text_font(101);
            lit = count(103, 202 + 8, 40, text_height(), colorTable[32747]);
            EXPECT_TRUE(shows_steady(32747, turned));
        });
        s.code(27);
    });
    EXPECT_GT(lit, 10);
}

// One value, one word: the creation screen's word for a primary statistic (message 199 + value, 210 for every
// value above 10) is the rules' level word that the selection screen and the character screen in play show.
TEST_F(Editor, EachStatisticValueReadsOneWordInCreationAndInPlay)
{
    fresh_character();
    std::vector<std::string> differ;
    run(true, [&](InputScript& s) {
        s.then([&] {
            for (int value = 0; value <= 12; value++) {
                std::string creation = editor_msg(std::min(199 + value, 210));
                std::string rules = stat_level_description(std::min(value, 10));
                if (creation.empty() || creation != rules) {
                    differ.push_back(std::to_string(value) + ": " + creation + " / " + rules);
                }
            }
        });
        s.code(27);
    });
    EXPECT_TRUE(differ.empty()) << ::testing::PrintToString(differ);
}

// The gender window's buttons read their words, MALE and FEMALE: letters are the runs of inked columns on the
// raised face.
TEST_F(Editor, TheGenderButtonsReadTheirWords)
{
    auto letters = [](int art) {
        int w = GInfo[art].width;
        int h = GInfo[art].height;
        int runs = 0;
        bool inked_before = false;
        for (int x = 1; x < w - 1; x++) {
            bool inked = false;
            for (int y = 1; y < h - 1; y++) {
                inked = inked || grphbmp[art][y * w + x] == 5;
            }
            runs += inked && !inked_before ? 1 : 0;
            inked_before = inked;
        }
        return runs;
    };
    int male = -1;
    int female = -1;
    run(true, [&](InputScript& s) {
        s.then([&] {
            male = letters(EDITOR_ART_MALE_UP);
            female = letters(EDITOR_ART_FEMALE_UP);
        });
        s.code(27);
    });
    EXPECT_EQ(male, 4);
    EXPECT_EQ(female, 6);
}

// Whether the picture shows the word in the sample alphabet at scale 2, in ink (the ramp's black), anywhere.
bool picture_shows(const unsigned char* pixels, int w, int h, const std::string& word)
{
    const int advance = (sample::kGlyphColumns + 1) * 2;
    const int word_w = static_cast<int>(word.size()) * advance;
    for (int y = 0; y + sample::kGlyphRows * 2 <= h; y++) {
        for (int x = 0; x + word_w - 2 <= w; x++) {
            bool all = true;
            for (size_t i = 0; i < word.size() && all; i++) {
                unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(word[i])));
                for (int row = 0; row < sample::kGlyphRows * 2 && all; row++) {
                    for (int col = 0; col < sample::kGlyphColumns * 2 && all; col++) {
                        bool ink = pixels[(y + row) * w + x + static_cast<int>(i) * advance + col] == 5;
                        all = ink == sample::sample_glyph_ink(c, col / 2, row / 2);
                    }
                }
            }
            if (all) {
                return true;
            }
        }
    }
    return false;
}

// The card of every primary statistic, skill, trait and perk of the sample set explains it in words (not a
// placeholder) beside a picture that names it in letters under an emblem (not a bare number).
TEST_F(Editor, EveryCardHasAPictureAndADescriptionAPlayerCanRead)
{
    struct Card {
        std::string what;
        int picture;
        std::string name;
        std::string text;
    };
    std::vector<Card> cards;
    for (int k = 0; k < 7; k++) {
        cards.push_back({"statistic " + std::to_string(k), stat_picture(k), stat_name(k), stat_description(k)});
    }
    for (int k = 0; k < SKILL_COUNT; k++) {
        cards.push_back({"skill " + std::to_string(k), skill_pic(k), skill_name(k), skill_description(k)});
    }
    for (int k = 0; k < 16; k++) {
        cards.push_back({"trait " + std::to_string(k), trait_pic(k), trait_name(k), trait_description(k)});
    }
    // The perks a character can take: the last eleven of the table are bundles items put on a critter.
    for (int k = 0; k < PERK_COUNT - 11; k++) {
        cards.push_back({"perk " + std::to_string(k), 72 + k, perk_name(k), perk_description(k)});
    }
    for (const Card& card : cards) {
        SCOPED_TRACE(card.what + " " + card.name);
        EXPECT_GE(card.text.size(), 15u);
        EXPECT_EQ(card.text.find("About "), std::string::npos) << card.text;
        CacheEntry* key = nullptr;
        int w = 0;
        int h = 0;
        unsigned char* pixels = art_lock(art_id(OBJ_TYPE_SKILLDEX, card.picture, 0, 0, 0), &key, &w, &h);
        ASSERT_NE(pixels, nullptr);
        std::string first_word = card.name.substr(0, card.name.find(' '));
        EXPECT_TRUE(picture_shows(pixels, w, h, first_word)) << "picture " << card.picture;
        art_ptr_unlock(key);
    }
}

// Each skill card's heading ("Base 35%" and what follows) says what the skill grows with by the statistics'
// abbreviations, and says it truly: raising a statistic it names by 2 raises the skill by 2, by 2 times a
// factor it gives, or by 1 when it halves a sum; raising any other leaves the skill as it was. The heading fits
// the card's line.
TEST_F(Editor, EverySkillCardsHeadingSaysWhatTheSkillGrowsWith)
{
    const char* const abbreviations[7] = {"ST", "PE", "EN", "CH", "IN", "AG", "LK"};
    std::string base_word;
    run(false, [&](InputScript& s) { s.idle().then([&] { base_word = editor_msg(137); }).code(27); });
    ASSERT_FALSE(base_word.empty());
    int saved[7];
    for (int stat = 0; stat < 7; stat++) {
        saved[stat] = stat_get_base(obj_dude, stat);
        ASSERT_EQ(stat_set_base(obj_dude, stat, 4), 0);
    }
    int old = text_curr();
    for (int skill = 0; skill < SKILL_COUNT; skill++) {
        std::string text = skill_attribute(skill);
        SCOPED_TRACE(std::string(skill_name(skill)) + ": " + text);
        int factor = 1;
        std::sscanf(text.c_str(), "+ %d x", &factor);
        bool halved = text.find("/2") != std::string::npos;
        int named = 0;
        int base_level = skill_level(obj_dude, skill);
        for (int stat = 0; stat < 7; stat++) {
            bool names = text.find(abbreviations[stat]) != std::string::npos;
            named += names ? 1 : 0;
            ASSERT_EQ(stat_set_base(obj_dude, stat, 6), 0);
            EXPECT_EQ(skill_level(obj_dude, skill) - base_level, names ? (halved ? 1 : 2 * factor) : 0)
                << abbreviations[stat];
            ASSERT_EQ(stat_set_base(obj_dude, stat, 4), 0);
        }
        EXPECT_EQ(named, halved ? 2 : 1);
        text_font(102);
        int title = text_width(skill_name(skill));
        text_font(101);
        std::string heading = base_word + " " + std::to_string(skill_base(skill)) + "% " + text;
        EXPECT_LE(8 + title + text_width(heading.c_str()), 613 - 348) << heading;
    }
    text_font(old);
    for (int stat = 0; stat < 7; stat++) {
        stat_set_base(obj_dude, stat, saved[stat]);
    }
}

// A new game's karma tab holds the karma line alone, at 0: the game's variables give the character no title it
// has not earned. A title earned later is listed.
TEST_F(Editor, ANewCharactersKarmaTabListsOnlyWhatItEarned)
{
    int lines_new = -1;
    int lines_earned = -1;
    run(false, [&](InputScript& s) {
        s.click(165, 340).idle().then([&] {
            ASSERT_EQ(folder, 1);
            lines_new = karma_count;
            EXPECT_EQ(game_get_global_var(155), 0) << "the karma itself";
            ASSERT_EQ(game_set_global_var(158, 1), 0);
        });
        s.click(65, 340).idle().click(165, 340).idle().then([&] { lines_earned = karma_count; });
        s.code(27);
    });
    game_set_global_var(158, 0);
    EXPECT_EQ(lines_new, 1);
    EXPECT_EQ(lines_earned, 2);
}

// A click on the mark beside a skill's or a trait's row takes that skill or trait, and a second one gives it
// back: the marks' column keeps to the rows of the small print all the way down.
TEST_F(Editor, TheMarkBesideEachRowTakesThatSkillOrTrait)
{
    fresh_character();
    text_font(101);
    int h = text_height();
    auto tagged = [](int skill) { return std::count(temp_tag_skill, temp_tag_skill + 4, skill) != 0; };
    auto chosen = [](int trait) { return temp_trait[0] == trait || temp_trait[1] == trait; };
    std::vector<std::string> wrong;
    run(true, [&](InputScript& s) {
        for (int skill = 0; skill < SKILL_COUNT; skill++) {
            int y = 27 + skill * (h + 1) + h / 2;
            s.click(352, y).idle().then([&, skill] {
                if (!tagged(skill)) {
                    wrong.push_back("skill " + std::to_string(skill));
                }
            });
            s.click(352, y).idle();
        }
        for (int trait = 0; trait < 16; trait++) {
            int y = 353 + static_cast<int>((trait % 8) * (h + 3.56)) + h / 2;
            int x = trait < 8 ? 28 : 303;
            s.click(x, y).idle().then([&, trait] {
                if (!chosen(trait)) {
                    wrong.push_back("trait " + std::to_string(trait));
                }
            });
            s.click(x, y).idle();
        }
        s.code(27);
    });
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST_F(Editor, DoneChecksPointsTagsAndLimitsBeforeItLeaves)
{
    fresh_character();
    editor_set_test_hooks(&kHooks);
    stat_set_base(obj_dude, STAT_LUCK, 1);
    int result = run(true, [&](InputScript& s) {
        s.code(EDITOR_DONE);
        // Points spent, two tags: the tag box.
        s.then([] { character_points = 0; });
        s.codes({EDITOR_TAG_SKILL + 1, EDITOR_TAG_SKILL + 2, 13});
        // A statistic above 10 by its bonus.
        s.codes({EDITOR_TAG_SKILL + 3});
        s.then([] { stat_set_bonus(obj_dude, STAT_AGILITY, 6); });
        s.code('d');
        s.then([] { stat_set_bonus(obj_dude, STAT_AGILITY, 0); });
        s.codes({EDITOR_TRAIT + 4, EDITOR_TRAIT + 6});
        s.then([] { critter_adjust_hits(obj_dude, -5); });
        s.code(EDITOR_DONE);
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, "Character points");
    EXPECT_EQ(boxes[0].lines, std::vector<std::string>{"Spend all your points first."});
    EXPECT_EQ(boxes[1].lines, std::vector<std::string>{"Tag three skills."});
    EXPECT_EQ(boxes[2].lines, std::vector<std::string>{"No statistic above 10."});
    // Leaving stores the tags and traits and heals to the maximum of the final statistics.
    int tags[4];
    skill_get_tags(tags, 4);
    EXPECT_EQ(tags[0], 1);
    EXPECT_EQ(tags[1], 2);
    EXPECT_EQ(tags[2], 3);
    int first = 0;
    int second = 0;
    trait_get(&first, &second);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 6);
    EXPECT_EQ(critter_get_hits(obj_dude), stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS));
}

TEST_F(Editor, HeldPlusStepsAtOnceThenAfterNineteenFramesAndFaster)
{
    fresh_character();
    std::vector<int> values;
    std::vector<uint32_t> times;
    run(true, [&](InputScript& s) {
        s.code(EDITOR_STAT_PLUS + STAT_PERCEPTION);
        for (int pass = 0; pass < 24; pass++) {
            s.then([&] {
                values.push_back(stat_get_base(obj_dude, STAT_PERCEPTION));
                times.push_back(get_time());
            });
        }
        // The sixth attempt ends the hold: the next pass belongs to the editor.
        s.code(27);
    });
    ASSERT_GE(values.size(), 23u);
    for (int pass = 0; pass < 19; pass++) {
        EXPECT_EQ(values[pass], 6) << pass;
    }
    EXPECT_EQ(values[19], 7);
    EXPECT_EQ(values[20], 8);
    EXPECT_EQ(values[22], 10);
    EXPECT_GE(times[19] - times[0], 19u * 41u);
    // The repeat speeds up from 200 ms (1000 / 5) on.
    EXPECT_GE(times[20] - times[19], 166u);
    EXPECT_LT(times[20] - times[19], 300u);
    // Cancelled: the statistic is back.
    EXPECT_EQ(stat_get_base(obj_dude, STAT_PERCEPTION), 5);
}

TEST_F(Editor, IdentityWindowsTypeTheNameAndRollAgeAndGender)
{
    fresh_character();
    critter_pc_set_name("None");
    stat_set_base(obj_dude, STAT_AGE, 25);
    stat_set_base(obj_dude, STAT_GENDER, 0);
    std::string field_at_open = "?";
    run(true, [&](InputScript& s) {
        s.code('n');
        s.codes({'V', 'e', 'r', 'a', 13});
        // Age: two steps up and Escape puts it back; then one up and Done keeps it.
        s.codes({'a', '+', '+', 27});
        s.then([] { EXPECT_EQ(stat_get_base(obj_dude, STAT_AGE), 25); });
        s.codes({'A', 333, EDITOR_DONE});
        // Gender: the female button's press code, then Escape keeps the choice.
        s.codes({'s', 502, 27});
        s.then([] {
            character_points = 0;
            temp_tag_skill[0] = 0;
            temp_tag_skill[1] = 1;
            temp_tag_skill[2] = 2;
            editor_count_tags();
        });
        s.code(EDITOR_DONE);
    });
    EXPECT_STREQ(critter_name(obj_dude), "Vera");
    EXPECT_EQ(stat_get_base(obj_dude, STAT_AGE), 26);
    EXPECT_EQ(stat_get_base(obj_dude, STAT_GENDER), 1);
}

// Typing in the name window shows the letters on the field's own dark well: the field's fill and the cursor's
// blinking leave no block of another colour behind or after them.
TEST_F(Editor, TheNameWindowShowsTypedLettersOnItsWell)
{
    fresh_character();
    critter_pc_set_name("None");
    std::vector<std::string> stray;
    run(true, [&](InputScript& s) {
        s.code('n').codes({'V', 'E', 'R'}).idle().idle().idle().idle().codes({8}).idle().idle().then([&] {
            int win = win_get_top_win(17 + 80, 30);
            ASSERT_NE(win, edit_win);
            const unsigned char* buf = win_get_buf(win);
            int w = win_width(win);
            text_font(103);
            int well = buf[16 * w + 150];
            auto rgb = [](int index) { return std::vector<int>(cmap + index * 3, cmap + index * 3 + 3); };
            for (int y = 19; y < 19 + text_height(); y++) {
                for (int x = 23; x < 150; x++) {
                    int pixel = buf[y * w + x];
                    if (pixel != editor_color(992) && rgb(pixel) != rgb(well)) {
                        stray.push_back(std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(pixel));
                    }
                }
            }
        });
        s.code(27).code(27);
    });
    EXPECT_TRUE(stray.empty()) << stray.size() << " pixels, the first " << (stray.empty() ? "" : stray[0]);
}

// A name as long as the character record holds, loaded from a file, passes the name window whole; typing into it
// still stops at the window's limit.
TEST_F(Editor, TheNameWindowKeepsANameLongerThanItsLimit)
{
    fresh_character();
    const std::string whole(PC_NAME_SIZE, 'N');
    critter_pc_set_name(whole.c_str());
    std::string after_enter;
    std::string after_typing;
    run(true, [&](InputScript& s) {
        s.code('n').code(13).then([&] { after_enter = critter_name(obj_dude); });
        s.code('n').codes({8, 'x', 13}).then([&] { after_typing = critter_name(obj_dude); });
        s.code(27);
    });
    EXPECT_EQ(after_enter, whole);
    EXPECT_EQ(after_typing, whole.substr(0, PC_NAME_SIZE - 1));
}

// The age window steps the age with each of its keys and closes on Enter keeping it; the gender window sets the
// gender from its buttons' codes and closes on Enter or Done's code.
TEST_F(Editor, AgeAndGenderWindowKeys)
{
    fresh_character();
    stat_set_base(obj_dude, STAT_AGE, 25);
    stat_set_base(obj_dude, STAT_GENDER, 0);
    // The top window at a point of each box (both open at the area's top), measured by the art the editor has
    // loaded once it is open: before that the sizes are whatever an earlier editor left, or none.
    auto age_x = [] { return GInfo[EDITOR_ART_NAME_DOWN].width + 9 + 5; };
    auto gender_x = [&] { return age_x() + GInfo[EDITOR_ART_AGE_DOWN].width; };
    auto top_at = [](int x) { return win_get_top_win(x, 5); };
    struct Step {
        int key;
        int age;
    } steps[] = {{'+', 26}, {'N', 27}, {'n', 28}, {333, 29}, {'-', 28}, {'J', 27}, {'j', 26}, {331, 25}};
    int editor = -1;
    int age_box = -1;
    int gender_box = -1;
    std::vector<int> ages;
    std::vector<int> after;  // the top windows once each box was closed
    std::vector<int> genders;
    int kept_age = -1;
    run(true, [&](InputScript& s) {
        s.idle().then([&] { editor = top_at(age_x()); });
        s.code('a').idle().then([&] { age_box = top_at(age_x()); });
        for (const Step& step : steps) {
            s.code(step.key).idle().then([&] { ages.push_back(stat_get_base(obj_dude, STAT_AGE)); });
        }
        s.code('+').code(13).idle().then([&] {
            after.push_back(top_at(age_x()));
            kept_age = stat_get_base(obj_dude, STAT_AGE);
        });
        s.code('s').idle().then([&] { gender_box = top_at(gender_x()); });
        s.code(502).idle().then([&] { genders.push_back(stat_get_base(obj_dude, STAT_GENDER)); });
        s.code(13).idle().then([&] { after.push_back(top_at(gender_x())); });
        s.code('s').idle().code(501).idle().then([&] { genders.push_back(stat_get_base(obj_dude, STAT_GENDER)); });
        s.code(EDITOR_DONE).idle().then([&] { after.push_back(top_at(gender_x())); });
        s.code(27);
    });
    EXPECT_NE(age_box, editor);
    EXPECT_NE(gender_box, editor);
    ASSERT_EQ(ages.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); i++) {
        EXPECT_EQ(ages[i], steps[i].age) << "key " << steps[i].key;
    }
    EXPECT_EQ(kept_age, 26);
    EXPECT_EQ(genders, (std::vector<int>{1, 0}));
    EXPECT_EQ(after, (std::vector<int>{editor, editor, editor}));
}

// The character file window (creation mode) closes on its leave button's code, Enter, "D" either case and
// Escape.
TEST_F(Editor, FileWindowClosingKeys)
{
    fresh_character();
    const int keys[] = {504, 13, 'D', 'd', 27};
    auto top = [] { return win_get_top_win(238 + 5, 90 + 5); };
    int editor = -1;
    std::vector<int> opened;
    std::vector<int> closed;
    run(true, [&](InputScript& s) {
        s.idle().then([&] { editor = top(); });
        for (int key : keys) {
            s.code('o').idle().then([&] { opened.push_back(top()); });
            s.code(key).idle().then([&] { closed.push_back(top()); });
        }
        s.code(27);
    });
    ASSERT_EQ(opened.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); i++) {
        EXPECT_NE(opened[i], editor) << keys[i];
        EXPECT_EQ(closed[i], editor) << keys[i];
    }
}

// In the character file window the save and load buttons' codes and the upper-case letters open the file pickers
// as the lower-case letters do; Escape there goes back to the window.
TEST_F(Editor, FileWindowSaveAndLoadCodesOpenThePickers)
{
    fresh_character();
    const int keys[] = {500, 'S', 501, 'L'};
    auto top = [] { return win_get_top_win(238 + 5, 90 + 5); };
    std::vector<int> window;
    std::vector<int> picker;
    std::vector<int> back;
    run(true, [&](InputScript& s) {
        for (int key : keys) {
            s.code('o').idle().then([&] { window.push_back(top()); });
            s.code(key).idle().then([&] { picker.push_back(top()); });
            s.code(27).idle().then([&] { back.push_back(top()); });
            s.code(27).idle();
        }
        s.code(27);
    });
    ASSERT_EQ(back.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); i++) {
        EXPECT_NE(picker[i], window[i]) << keys[i];
        EXPECT_EQ(back[i], window[i]) << keys[i];
    }
}

TEST_F(Editor, ClickAreasSelectTheEntryUnderThePointer)
{
    fresh_character();
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
        critter_kill_count_inc(type);
    }
    struct Case {
        int x;
        int y;
        int line;
        int folder;
    };
    text_font(101);
    int h = text_height();
    // In level-up mode: derived boxes, skills, folder tabs and the kills folder's second column.
    const Case cases[] = {
        {200, 41, 43, 0},  {200, 53, 43, 0},  {200, 54, 44, 0},     {200, 66, 44, 0},
        {200, 176, 51, 0}, {400, 28, 61, 0},  {400, 27 + 65, 67, 0}, {400, 221, 78, 0},
        {30, 282, 7, 0},   {30, 290, 8, 0},   {30, 300, 9, 0},   {240, 340, 41, 2},     {150, 340, 42, 1},
        {50, 340, 40, 0},  {400, 10, 80, 0},  {420, 240, 79, 0},     {60, 40, 0, 0},
        {60, 240, 6, 0},
    };
    run(false, [&](InputScript& s) {
        for (const Case& c : cases) {
            s.click(c.x, c.y);
            s.then([c] {
                EXPECT_EQ(info_line, c.line) << c.x << "," << c.y;
                EXPECT_EQ(folder, c.folder) << c.x << "," << c.y;
            });
        }
        // The kills folder: twelve types, ten in the first column; the second row of the second is 21.
        s.click(240, 340);
        s.click(180, 364 + h + 1 + 2);
        s.then([] {
            EXPECT_EQ(kills_count, 12);
            EXPECT_EQ(info_line, 21);
        });
        s.click(40, 364 + 2);
        s.then([] { EXPECT_EQ(info_line, 10); });
        s.code(27);
    });
}

// A kill in a fight is listed by the kind of the one killed, with its count, in the kills folder of the next
// level-up visit; its row's card names that kind. The raider of the sample map is a woman.
TEST_F(Editor, TheRaidersKillIsListedByHerKindInTheKillsFolder)
{
    fresh_character();
    critter_reset();
    Object* raider = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        raider = object->id == WORLD_RAIDER_ID ? object : raider;
    }
    ASSERT_NE(raider, nullptr);
    Attack attack;
    combat_ctd_init(&attack, obj_dude, raider, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT;
    attack.defenderDamage = 1000;
    death_checks(&attack);
    apply_damage(&attack, false);
    combat_exps = 0;
    ASSERT_TRUE(critter_is_dead(raider));
    EXPECT_EQ(critter_kill_count(1), 1);
    text_font(101);
    int h = text_height();
    run(false, [&](InputScript& s) {
        s.click(240, 340);
        s.then([&] {
            EXPECT_EQ(folder, 2);
            ASSERT_EQ(kills_count, 1);
            EXPECT_STREQ(name_sort_list[0].name, "Women");
            // The name and the count on the first row, in the colour of a line not selected.
            EXPECT_GT(count(34, 362, 100, h, editor_color(992)), 10) << "no name on the first row";
            EXPECT_GT(count(136, 362, 20, h, editor_color(992)), 3) << "no count on the first row";
            EXPECT_EQ(count(34, 362 + h + 1, 250, h, editor_color(992)), 0);
        });
        s.click(40, 364 + 2);
        s.then([] {
            EXPECT_EQ(info_line, 10);
            EXPECT_STREQ(old_str1, "Women Killed");
        });
        s.code(27);
    });
}

TEST_F(Editor, LevelUpGrantsOnceAndKeepsAnOwedPerkUntilOneIsTaken)
{
    fresh_character();
    stat_set_base(obj_dude, STAT_INTELLIGENCE, 6);
    stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 0);
    last_level = 1;
    // Experience for level 3 from a script: two grants of 17 and a perk owed at level 3.
    stat_pc_add_experience(3000);
    ASSERT_EQ(stat_pc_get(PC_STAT_LEVEL), 3);
    int skill = skill_level(obj_dude, 0);
    int result = run(false, [&](InputScript& s) {
        // The perk dialog opens at once; Escape leaves the perk owed.
        s.code(27);
        s.then([] { EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 34); });
        s.codes({'+', 333, 'n'});
        keep_shot(s, "editor-levelup");
        s.code(EDITOR_DONE);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(last_level, 3);
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 31);
    EXPECT_GT(skill_level(obj_dude, 0), skill);
    EXPECT_FALSE(is_pc_flag(PC_FLAG_LEVEL_UP));

    // The next visit grants nothing more, and the perk not yet taken is still owed.
    bool owed = false;
    run(false, [&](InputScript& s) {
        s.then([&] {
            EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 31);
            owed = free_perk;
        });
        s.code(27).code(27);
    });
    EXPECT_TRUE(owed);
}

TEST_F(Editor, CancelAfterALevelUpReturnsToTheEntryAndGrantsAgainNextTime)
{
    fresh_character();
    stat_set_base(obj_dude, STAT_INTELLIGENCE, 6);
    stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 2);
    last_level = 1;
    stat_pc_add_experience(1000);
    ASSERT_EQ(stat_pc_get(PC_STAT_LEVEL), 2);
    int skill = skill_level(obj_dude, 5);
    int hp = critter_get_hits(obj_dude);
    int result = run(false, [&](InputScript& s) {
        // Rows of the skill list's click area are 1 / 0.0923 pixels high.
        s.click(400, 84);
        s.codes({333, 333});
        s.then([&] {
            EXPECT_EQ(skill_cursor, 5);
            EXPECT_GT(skill_level(obj_dude, 5), skill);
        });
        s.code('c');
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(skill_level(obj_dude, 5), skill);
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 2);
    EXPECT_EQ(last_level, 1);
    EXPECT_EQ(critter_get_hits(obj_dude), hp);
    run(false, [&](InputScript& s) {
        s.then([] { EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 2 + 17); });
        s.code(EDITOR_DONE);
    });
}

TEST_F(Editor, AQuitRequestLeavesThroughCancel)
{
    fresh_character();
    int result = run(true, [&](InputScript& s) {
        s.code(EDITOR_STAT_PLUS + STAT_STRENGTH).code(EDITOR_STAT_RELEASE);
        s.then([] {
            EXPECT_EQ(stat_get_base(obj_dude, STAT_STRENGTH), 6);
            game_user_wants_to_quit = 2;
        });
        s.idle();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(stat_get_base(obj_dude, STAT_STRENGTH), 5);
    EXPECT_EQ(character_points, 5) << "restored from the snapshot's statistics; the counter carries on";
}

TEST_F(Editor, BigDigitsRollOnePlaceAt123MillisecondsAndShow99OutOfRange)
{
    fresh_character();
    run(true, [&](InputScript& s) {
        s.then([&] {
            driver.clear_waits();
            uint32_t start = get_time();
            PrintBigNum(126, 282, 1, 20, 19, edit_win);
            EXPECT_GE(get_time() - start, 246u);
            EXPECT_TRUE(shows_digit(126, 282, 0, 2));
            EXPECT_TRUE(shows_digit(140, 282, 0, 0));
            start = get_time();
            PrintBigNum(126, 282, 1, 21, 20, edit_win);
            EXPECT_GE(get_time() - start, 123u);
            EXPECT_LT(get_time() - start, 246u) << "only the ones place rolls";
            for (int value : {100, -1}) {
                PrintBigNum(126, 282, 0, value, 0, edit_win);
                EXPECT_TRUE(shows_digit(126, 282, 0, 9));
                EXPECT_TRUE(shows_digit(140, 282, 0, 9));
            }
        });
        s.code(27);
    });
}

} // namespace

namespace {

// The perk dialog over a level-up visit with a perk owed: a strong player at level 21.
class PerkDialog : public Editor {
protected:
    void SetUp() override
    {
        Editor::SetUp();
        fresh_character();
        for (int k = 0; k < 7; k++) {
            stat_set_base(obj_dude, k, 10);
        }
        stat_pc_set(PC_STAT_LEVEL, 21);
        stat_recalc_derived(obj_dude);
        last_level = 21;
        free_perk = true;
    }

    // The perks on offer, sorted by name as the dialog shows them.
    static std::vector<int> offered()
    {
        int list[PERK_COUNT];
        int n = perk_make_list(list);
        std::vector<int> perks(list, list + n);
        std::stable_sort(perks.begin(), perks.end(),
                         [](int a, int b) { return std::strcmp(perk_name(a), perk_name(b)) < 0; });
        return perks;
    }

    // Keys that select the row and choose it.
    static void pick(InputScript& s, int row)
    {
        s.code(327);
        for (int i = 0; i < row; i++) {
            s.code(336);
        }
        s.code(13);
    }

    static int row_of(const std::vector<int>& perks, int perk)
    {
        return static_cast<int>(std::find(perks.begin(), perks.end(), perk) - perks.begin());
    }

    static int row_y(int row)
    {
        text_font(101);
        return 91 + 43 + row * (text_height() + 2) + 2;
    }
};

TEST_F(PerkDialog, ListScrollsAndTheHitPointPerkAddsFourToMaximumAndCurrent)
{
    std::vector<int> perks = offered();
    int n = static_cast<int>(perks.size());
    ASSERT_GE(n, 20);
    int row = row_of(perks, 28);
    ASSERT_LT(row, n);
    int max_hp = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
    int hp = critter_get_hits(obj_dude);
    int result = run(false, [&](InputScript& s) {
        s.code(335).then([n] {
            EXPECT_EQ(crow, n - 11);
            EXPECT_EQ(cline, 10);
        });
        s.code(327).code(336).code(336).then([] {
            EXPECT_EQ(crow, 2) << "down from the top scrolls the list";
            EXPECT_EQ(cline, 0);
        });
        s.code(328).code(328).code(328).then([] {
            EXPECT_EQ(crow, 0);
            EXPECT_EQ(cline, 0);
        });
        keep_shot(s, "editor-perks");
        pick(s, row);
        s.then([] { EXPECT_FALSE(free_perk); });
        s.code(EDITOR_DONE);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(perk_level(28), 1);
    EXPECT_EQ(stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS), max_hp + 4);
    EXPECT_EQ(critter_get_hits(obj_dude), hp + 4);
}

// The perk under the list's cursor is lit in light yellow after the colour cycle ran on the map.
TEST_F(PerkDialog, TheSelectedPerkStaysLightAfterTheColourCycleRan)
{
    int lit = 0;
    CycledEntries turned = run_colour_cycle(driver, 4);
    run(false, [&](InputScript& s) {
        s.code(327).idle().then([&] {
            ASSERT_EQ(cline, 0);
            int win = win_get_top_win(33 + 60, row_y(0));
            ASSERT_NE(win, edit_win);
            unsigned char* buf = win_get_buf(win);
            int w = win_width(win);
            // The list's first row, in the dialog's own coordinates.
            for (int y = 43; y < 43 + text_height(); y++) {
                for (int x = 45; x < 45 + 192; x++) {
                    lit += buf[y * w + x] == colorTable[32747] ? 1 : 0;
                }
            }
            EXPECT_TRUE(shows_steady(32747, turned));
        });
        s.code(502).idle();
        s.code(EDITOR_DONE);
    });
    EXPECT_GT(lit, 10);
}

TEST_F(PerkDialog, TheSkillPointPerkAddsTwoAndADoubleClickChooses)
{
    std::vector<int> perks = offered();
    int row = row_of(perks, 18);
    ASSERT_LT(row, static_cast<int>(perks.size()));
    stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 3);
    run(false, [&](InputScript& s) {
        // Scroll the perk to the top row, then click it once, let the idle reset pass, and click twice.
        s.code(327);
        for (int i = 0; i < row; i++) {
            s.code(336);
        }
        // The clicks aim at the top row: the row the list's line counter names only once the script runs.
        s.then([&] {
            EXPECT_EQ(crow, row);
            EXPECT_EQ(cline, 0);
        });
        s.then([] { frame_time = get_time(); });
        s.click(33 + 60, row_y(0));
        s.then([&] { driver.advance(800); }).idle().idle();
        s.click(33 + 60, row_y(0));
        s.then([] {
            EXPECT_TRUE(free_perk) << "the idle reset forgot the first click";
            frame_time = get_time();
        });
        s.click(33 + 60, row_y(0));
        s.then([] { EXPECT_FALSE(free_perk); });
        s.code(EDITOR_DONE);
    });
    EXPECT_EQ(perk_level(18), 1);
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 5);
}

// On a slow frame the move from Cancel, which the pointer rested on, onto the "First to Move" row comes in the
// pass that reads the press: the click selects the row all the same.
TEST_F(PerkDialog, ARowClickedAsThePointerArrivesFromCancelSelectsIt)
{
    std::vector<int> perks = offered();
    int row = -1;
    for (size_t i = 0; i < perks.size(); i++) {
        if (std::strcmp(perk_name(perks[i]), "First to Move") == 0) {
            row = static_cast<int>(i);
        }
    }
    ASSERT_GE(row, 1);
    ASSERT_LT(row, 11) << "the row is on the list's first page";
    int selected = -1;
    run(false, [&](InputScript& s) {
        s.code(327);
        s.move(33 + 153 + 5, 91 + 186 + 5).idle();
        s.then([&] {
            mouse_set_position(33 + 60, row_y(row));
            driver.mouse_left(true);
        });
        s.press(false).idle();
        s.then([&] { selected = crow + cline; });
        s.code(502).idle();
        s.code(EDITOR_DONE);
    });
    EXPECT_EQ(selected, row);
}

TEST_F(PerkDialog, CancellingTheFourthTagGivesThePerkBackOwed)
{
    int tags[4] = {0, 1, 2, -1};
    skill_set_tags(tags, 4);
    std::vector<int> perks = offered();
    int row = row_of(perks, 51);
    ASSERT_LT(row, static_cast<int>(perks.size()));
    run(false, [&](InputScript& s) {
        pick(s, row);
        s.then([] { EXPECT_EQ(optrt_count, SKILL_COUNT - 3) << "tagged skills are not offered"; });
        s.code(27);
        s.code(EDITOR_DONE);
    });
    EXPECT_TRUE(free_perk);
    EXPECT_EQ(perk_level(51), 0);
    skill_get_tags(tags, 4);
    EXPECT_EQ(tags[3], -1);

    // Taken again and completed: the fourth tag is the first untagged skill by name.
    std::vector<std::pair<std::string, int>> untagged;
    for (int skill = 3; skill < SKILL_COUNT; skill++) {
        untagged.emplace_back(skill_name(skill), skill);
    }
    std::sort(untagged.begin(), untagged.end());
    run(false, [&](InputScript& s) {
        pick(s, row);
        s.code(13);
        s.code(EDITOR_DONE);
    });
    EXPECT_FALSE(free_perk);
    EXPECT_EQ(perk_level(51), 1);
    skill_get_tags(tags, 4);
    EXPECT_EQ(tags[3], untagged[0].second);
}

TEST_F(PerkDialog, ExchangingATraitKeepsTheOtherInSlotZero)
{
    trait_set(3, 9);
    for (int k = 0; k < 7; k++) {
        stat_set_base(obj_dude, k, 10);
    }
    std::vector<int> perks = offered();
    int row = row_of(perks, 52);
    ASSERT_LT(row, static_cast<int>(perks.size()));
    std::vector<std::pair<std::string, int>> held = {{trait_name(3), 3}, {trait_name(9), 9}};
    std::sort(held.begin(), held.end());
    std::vector<std::pair<std::string, int>> others;
    for (int t = 0; t < TRAIT_COUNT; t++) {
        if (t != 3 && t != 9) {
            others.emplace_back(trait_name(t), t);
        }
    }
    std::sort(others.begin(), others.end());
    run(false, [&](InputScript& s) {
        pick(s, row);
        // Two held traits to give up; then fourteen others, the last row of the end showing rows 3 to 13.
        s.code(335).then([] {
            EXPECT_EQ(optrt_count, 0);
            EXPECT_EQ(cline, 1);
        });
        s.code(327).code(13);
        s.code(335).then([] {
            EXPECT_EQ(optrt_count, 1);
            EXPECT_EQ(crow, 3);
            EXPECT_EQ(cline, 10);
        });
        s.code(327).code(13);
        s.code(EDITOR_DONE);
    });
    int first = 0;
    int second = 0;
    trait_get(&first, &second);
    EXPECT_EQ(first, held[1].second);
    EXPECT_EQ(second, others[0].second);
    EXPECT_FALSE(free_perk);
}

// The list's held arrows step it as Down and Up do when released at once; Cancel's code leaves the perk owed.
TEST_F(PerkDialog, HeldArrowCodesStepTheListAndTheCancelCodeLeavesThePerkOwed)
{
    ASSERT_GE(offered().size(), 12u);
    int result = run(false, [&](InputScript& s) {
        s.code(327).code(573).code(575).then([] {
            EXPECT_EQ(crow, 1);
            EXPECT_EQ(cline, 0);
        });
        s.code(572).code(574).then([] {
            EXPECT_EQ(crow, 0);
            EXPECT_EQ(cline, 0);
        });
        s.code(502).idle().then([] { EXPECT_TRUE(free_perk); });
        s.code(EDITOR_DONE);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(free_perk);
}

TEST_F(PerkDialog, WithNoPerkOnOfferChoosingDoesNothing)
{
    stat_pc_set(PC_STAT_LEVEL, 1);
    last_level = 1;
    for (int k = 0; k < 7; k++) {
        stat_set_base(obj_dude, k, 1);
    }
    ASSERT_TRUE(offered().empty());
    int result = run(false, [&](InputScript& s) {
        s.codes({335, 336, 13, 500}).then([] {
            EXPECT_EQ(cline, 0);
            EXPECT_EQ(crow, 0);
        });
        s.code(27);
        s.code(EDITOR_DONE);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(free_perk);
}

} // namespace

namespace {

std::string read_file(const char* path)
{
    DB_FILE* in = db_fopen(path, "rb");
    if (in == nullptr) {
        return "";
    }
    std::string text;
    char c = 0;
    while (db_fread(&c, 1, 1, in) == 1) {
        text += c;
    }
    db_fclose(in);
    return text;
}

bool write_file(const char* path, const std::string& bytes)
{
    DB_FILE* out = db_fopen_save(path, "wb");
    return out != nullptr && db_fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && db_fcommit(out) == 0;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

std::string dots(const char* name)
{
    std::string out = std::string(name != nullptr ? name : "") + " ";
    while (out.size() < 16) {
        out += '.';
    }
    return out;
}

class CharacterFile : public Editor {
protected:
    void SetUp() override
    {
        Editor::SetUp();
        fresh_character();
        editor_set_test_hooks(&kHooks);
        // The sample set is shared by the program's tests: no file of an earlier test stays.
        remove_files();
        critter_pc_set_name("Vera");
        stat_set_base(obj_dude, STAT_AGE, 30);
        stat_set_base(obj_dude, STAT_GENDER, 1);
    }
    void TearDown() override
    {
        remove_files();
        Editor::TearDown();
    }
    static void remove_files()
    {
        for (const char* name : {"data/SHEET.TXT", "data/ITEMS.TXT", "data/HERO.GCD", "data/BAD.GCD",
                                 "data/BRANNOCKSON.GCD", "data/BRANNOCK.GCD", "data/KESTREL.GCD"}) {
            std::remove(name);
        }
    }
};

TEST_F(CharacterFile, TheSheetLaysOutItsColumnsAndGroupsNumbers)
{
    stat_pc_add_experience(1000);
    trait_set(4, -1);
    temp_trait[0] = 4;
    temp_trait[1] = -1;
    for (int type : {2, 5, 6, 9, 14}) {
        critter_kill_count_inc(type);
    }
    critter_kill_count_inc(5);
    // Inside a visit, with "editor.msg" loaded.
    run(true, [](InputScript& s) {
        s.then([] { ASSERT_EQ(Save_as_ASCII("SHEET.TXT"), 0); });
        s.code(27);
    });
    std::string text = read_file("SHEET.TXT");
    std::vector<std::string> lines = lines_of(text);
    ASSERT_GT(lines.size(), 40u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], std::string(34, ' ') + "DROVANE");
    EXPECT_EQ(lines[3], std::string(30, ' ') + "CHARACTER SHEET");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "Name: Vera                 Age: 30Gender: Female");
    EXPECT_EQ(lines[7], "Level: 02 Exp: 1,000        Next: 3,000");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "  ::: Statistics :::");
    char expected[128];
    std::snprintf(expected, sizeof(expected), "Strength: 05 Hit Points: %.3d/%.3d Strength: 05",
                  critter_get_hits(obj_dude), stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS));
    EXPECT_EQ(lines[10], expected);
    std::snprintf(expected, sizeof(expected), "Charisma: 05 Melee Damage: %.2d Carry: %.3d lbs.",
                  stat_level(obj_dude, STAT_MELEE_DAMAGE), stat_level(obj_dude, STAT_CARRY_WEIGHT));
    EXPECT_EQ(lines[13], expected);
    EXPECT_EQ(lines[17], "");
    EXPECT_EQ(lines[18], "");
    EXPECT_EQ(lines[19], "  ::: Traits :::");
    EXPECT_EQ(lines[20], std::string("  ") + trait_name(4));
    // No perks: no perk section; then karma, skills and kills.
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[22], "  ::: Karma :::");
    EXPECT_EQ(lines[24], "  ::: Skills :::                ::: Kills :::");
    const int kills[5] = {2, 5, 6, 9, 14};
    for (int skill = 0; skill < SKILL_COUNT; skill++) {
        char line[128];
        if (skill < 5) {
            std::snprintf(line, sizeof(line), "  %s %.3d%%        %s %.3d", dots(skill_name(skill)).c_str(),
                          skill_level(obj_dude, skill), dots(critter_kill_name(kills[skill])).c_str(),
                          kills[skill] == 5 ? 2 : 1);
        } else {
            std::snprintf(line, sizeof(line), "  %s %.3d%%", dots(skill_name(skill)).c_str(),
                          skill_level(obj_dude, skill));
        }
        EXPECT_EQ(lines[25 + skill], line) << skill;
    }
    EXPECT_EQ(lines[43], "");
    EXPECT_EQ(lines[44], "");
    EXPECT_EQ(lines[45], "  ::: Inventory :::");
    // The sample player carries nothing here: the weight line closes with three line ends.
    std::snprintf(expected, sizeof(expected), "\nTotal Weight: %d lbs.\n\n\n", item_total_weight(obj_dude));
    EXPECT_EQ(text.substr(text.size() - std::strlen(expected)), expected);
}

TEST_F(CharacterFile, InventoryPrintsThreeItemsALinePaddedTo25)
{
    while (obj_dude->inventory.length > 0) {
        Object* item = obj_dude->inventory.items[0].item;
        item_remove_mult(obj_dude, item, obj_dude->inventory.items[0].quantity);
        obj_erase_object(item, nullptr);
    }
    const int pids[4] = {WORLD_MONEY_PID, WORLD_PISTOL_PID, WORLD_TONIC_PID, WORLD_FLARE_PID};
    std::vector<Object*> items;
    for (int i = 0; i < 4; i++) {
        Object* item = nullptr;
        ASSERT_EQ(obj_pid_new(&item, pids[i]), 0);
        obj_disconnect(item, nullptr);
        ASSERT_EQ(item_add_force(obj_dude, item, i == 0 ? 1234 : 1), 0);
        items.push_back(item);
    }
    perk_reset();
    run(true, [](InputScript& s) {
        s.then([] { ASSERT_EQ(Save_as_ASCII("ITEMS.TXT"), 0); });
        s.code(27);
    });
    std::vector<std::string> lines = lines_of(read_file("ITEMS.TXT"));
    size_t at = 0;
    while (at < lines.size() && lines[at] != "  ::: Inventory :::") {
        at++;
    }
    ASSERT_LT(at + 2, lines.size());
    ASSERT_EQ(obj_dude->inventory.length, 4);
    auto cell = [](const std::string& quantity, Object* item) {
        std::string text = "  " + quantity + "x " + object_name(item);
        text.resize(std::max<size_t>(text.size(), 25), ' ');
        return text;
    };
    // The list keeps the order it was filled in; the stack of 1234 groups its thousands.
    Inventory& inventory = obj_dude->inventory;
    std::string first;
    for (int i = 0; i < 3; i++) {
        int quantity = inventory.items[i].quantity;
        first += cell(quantity >= 1000 ? "1,234" : std::to_string(quantity), inventory.items[i].item);
    }
    EXPECT_EQ(lines[at + 1], first);
    EXPECT_EQ(lines[at + 2], cell(std::to_string(inventory.items[3].quantity), inventory.items[3].item));
    EXPECT_EQ(lines[at + 3], "");
}

TEST_F(CharacterFile, SaveAsksBeforeWritingOverAndLoadKeepsTheEntryWhenRefused)
{
    int tags[4] = {0, 1, 2, -1};
    skill_set_tags(tags, 4);
    character_points = 0;
    stat_set_base(obj_dude, STAT_STRENGTH, 8);
    ASSERT_TRUE(write_file("HERO.GCD", "old"));
    ASSERT_TRUE(write_file("BAD.GCD", "not a character"));
    run(true, [&](InputScript& s) {
        // The picker starts with "HERO": it exists, and "no" keeps the old file and the window.
        s.code('o').code('s').code(13);
        s.then([] {
            EXPECT_EQ(read_file("HERO.GCD"), "old");
            box_answer = 1;
        });
        s.code('s').code(13);
        s.then([] {
            box_answer = 0;
            EXPECT_GT(read_file("HERO.GCD").size(), 100u);
            stat_set_base(obj_dude, STAT_STRENGTH, 3);
            character_points = 2;
        });
        // The list shows BAD.GCD first: refused, the character being built as it was, the points kept.
        s.code('o').code('l').code(500);
        s.then([] {
            EXPECT_EQ(stat_get_base(obj_dude, STAT_STRENGTH), 3);
            EXPECT_EQ(character_points, 2);
        });
        // HERO.GCD is the second row.
        s.code('l').code(336).code(500);
        s.then([] {
            EXPECT_EQ(stat_get_base(obj_dude, STAT_STRENGTH), 8);
            EXPECT_STREQ(critter_name(obj_dude), "Vera");
        });
        s.code(27);
    });
    ASSERT_GE(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].title, "HERO.GCD exists.");
    EXPECT_EQ(boxes[0].lines, std::vector<std::string>{"Write over it?"});
    EXPECT_EQ(boxes[1].title, "HERO.GCD exists.");
    EXPECT_EQ(boxes[2].title, "HERO.GCD saved.");
    EXPECT_EQ(boxes[3].title, "Could not load BAD.GCD!");
}

// The save picker offers a name; what the player types instead is the file written, up to the eight letters
// a file list holds, and the load list offers that file.
TEST_F(CharacterFile, ATypedFileNameIsTheNameSavedAndOffered)
{
    character_points = 0;
    int tags[4] = {0, 1, 2, -1};
    skill_set_tags(tags, 4);
    std::string loaded;
    run(true, [&](InputScript& s) {
        s.code('o').code('s').codes({'B', 'R', 'A', 'N', 'N', 'O', 'C', 'K', 'S', 'O', 'N'}).code(13);
        s.then([] { critter_pc_set_name("Other"); });
        s.code('o').code('l').code(13);
        s.then([&] { loaded = critter_name(obj_dude); });
        s.code(27);
    });
    EXPECT_GT(read_file("BRANNOCK.GCD").size(), 100u);
    EXPECT_EQ(read_file("BRANNOCKSON.GCD"), "");
    EXPECT_EQ(read_file("HERO.GCD"), "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "BRANNOCK.GCD saved.");
    EXPECT_EQ(loaded, "Vera");
}

// What a character file keeps of the character being built, as the editor holds it.
struct Built {
    CritterProtoData data;
    std::string name;
    int tags[4];
    int traits[2];
    int points;

    static Built now()
    {
        Built b;
        Proto* proto = nullptr;
        EXPECT_EQ(proto_ptr(PROTO_PLAYER_PID, &proto), 0);
        b.data = proto->critter.data;
        b.name = critter_name(obj_dude);
        std::copy(temp_tag_skill, temp_tag_skill + 4, b.tags);
        std::copy(temp_trait, temp_trait + 2, b.traits);
        b.points = character_points;
        return b;
    }
    bool operator==(const Built& o) const
    {
        return std::memcmp(&data, &o.data, sizeof(data)) == 0 && name == o.name
               && std::equal(tags, tags + 4, o.tags) && std::equal(traits, traits + 2, o.traits)
               && points == o.points;
    }
};

// Characters built in the editor as a player builds them, saved from its file window, erased, and loaded back
// through it whole: every statistic at its highest and its lowest, both genders, the youngest and the oldest
// age, every trait, three tags and points left. A refused file loaded after that changes nothing of the
// character being built.
TEST_F(CharacterFile, EditorCharactersLoadBackWholeAndARefusedFileChangesNothing)
{
    // The plus of statistic k at (157, row + 6), its minus 11 pixels lower.
    const int rows[7] = {37, 70, 103, 136, 169, 202, 235};
    struct Case {
        int high;  // raised to 10, or -1
        int low;   // lowered to 1, or -1 for every statistic
        int gender;
        int age;
        int traits[2];
        int tags[3];
        int points;
    } cases[] = {
        {0, 3, 1, 16, {0, 8}, {0, 6, 12}, 4},  {1, 4, 0, 35, {1, 9}, {1, 7, 13}, 4},
        {2, 5, 1, 35, {2, 10}, {2, 8, 14}, 4}, {3, 6, 0, 16, {3, 11}, {3, 9, 15}, 4},
        {4, 0, 1, 16, {4, 12}, {4, 10, 16}, 4}, {5, 1, 0, 35, {5, 13}, {5, 11, 17}, 4},
        {6, 2, 1, 35, {6, 14}, {0, 9, 17}, 4}, {-1, -1, 0, 16, {7, 15}, {2, 5, 13}, 33},
    };
    std::vector<uint8_t> bad = character_file_bytes(critter_block(rules_player_numbers()), "Bad", {0, 1, 2, -1},
                                                    {2, -1}, 0);
    set_be32(bad, 4, 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        remove_files();
        fresh_character();
        // A load clears every bonus, so the character starts without any.
        for (int stat = 0; stat < SAVEABLE_STAT_COUNT; stat++) {
            stat_set_bonus(obj_dude, stat, 0);
        }
        critter_pc_set_name("None");
        stat_set_base(obj_dude, STAT_AGE, 25);
        stat_set_base(obj_dude, STAT_GENDER, 0);
        Built built;
        Built erased;
        Built loaded;
        Built refused;
        run(true, [&](InputScript& s) {
            s.code('n').codes({'K', 'e', 's', 't', 'r', 'e', 'l', 'w', 'y', 'n', 'n'}).code(13);
            s.code('a').codes(std::vector<int>(c.age > 25 ? c.age - 25 : 25 - c.age, c.age > 25 ? '+' : '-'));
            s.code(13);
            s.code('s').code(501 + c.gender).code(13);
            for (int k = 0; k < 7; k++) {
                int steps = k == c.high ? 5 : k == c.low || c.low == -1 ? 4 : 0;
                int y = rows[k] + (k == c.high ? 6 : 17);
                for (int i = 0; i < steps; i++) {
                    s.click(157, y).idle().idle();
                }
            }
            for (int skill : c.tags) {
                s.click(352, 26 + skill * 10 + 5).idle();
            }
            for (int trait : c.traits) {
                s.click(trait < 8 ? 28 : 303, 352 + trait % 8 * 12 + 5).idle();
            }
            s.then([&] { built = Built::now(); });
            s.code('o').code('s').codes({'K', 'E', 'S', 'T', 'R', 'E', 'L'}).code(13);
            s.then([] { box_answer = 1; });
            s.code('o').code('e');
            s.then([&] {
                box_answer = 0;
                erased = Built::now();
            });
            s.code(27);
            s.code('o').code('l').code(13);
            s.then([&] {
                loaded = Built::now();
                ASSERT_TRUE(write_file("BAD.GCD", std::string(bad.begin(), bad.end())));
            });
            // BAD.GCD is the list's first row.
            s.code('o').code('l').code(13);
            s.then([&] { refused = Built::now(); });
            s.code(27).code(27);
        });
        for (int k = 0; k < 7; k++) {
            EXPECT_EQ(built.data.baseStats[k], k == c.high ? 10 : k == c.low || c.low == -1 ? 1 : 5) << k;
        }
        EXPECT_EQ(built.data.baseStats[STAT_AGE], c.age);
        EXPECT_EQ(built.data.baseStats[STAT_GENDER], c.gender);
        EXPECT_EQ(built.name, "Kestrelwynn");
        EXPECT_EQ(std::vector<int>(built.tags, built.tags + 3), std::vector<int>(c.tags, c.tags + 3));
        EXPECT_EQ(std::vector<int>(built.traits, built.traits + 2), std::vector<int>(c.traits, c.traits + 2));
        EXPECT_EQ(built.points, c.points);
        EXPECT_FALSE(erased == built) << "the erase left the character as built";
        EXPECT_TRUE(loaded == built) << "the saved character did not load back whole";
        EXPECT_TRUE(refused == built) << "the refused file changed the character";
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[0].title, "KESTREL.GCD saved.");
        EXPECT_EQ(boxes[2].title, "Could not load BAD.GCD!");
        boxes.clear();
    }
}

TEST_F(CharacterFile, PrintingFromLevelUpWritesQuietlyAndAsksBeforeReplacing)
{
    int result = run(false, [&](InputScript& s) {
        s.code('p').code(13);
        s.then([] {
            EXPECT_TRUE(boxes.empty()) << "success shows nothing";
            EXPECT_NE(read_file("SHEET.TXT").find("CHARACTER SHEET"), std::string::npos);
            write_file("SHEET.TXT", "kept");
        });
        s.code('p').code(13);
        s.then([] { EXPECT_EQ(read_file("SHEET.TXT"), "kept"); });
        s.code(27);
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "SHEET.TXT exists.");
}

} // namespace

namespace {

TEST_F(Editor, ClickedPlusAndMinusButtonsStepOnceEach)
{
    fresh_character();
    run(true, [&](InputScript& s) {
        s.click(157, 37 + 11 + 6).idle().idle();
        s.then([] { EXPECT_EQ(stat_get_base(obj_dude, STAT_STRENGTH), 4); });
        s.click(157, 235 + 6).idle().idle();
        s.click(157, 235 + 6).idle().idle();
        s.then([] {
            EXPECT_EQ(stat_get_base(obj_dude, STAT_LUCK), 7);
            EXPECT_EQ(character_points, 4);
        });
        s.code(27);
    });
}

} // namespace
