// The files the game shell reads beyond the world.
#include "support/shell_sample.h"

#include <cstdio>

#include "support/art_writer.h"
#include "support/interface_art.h"
#include "support/message_writer.h"
#include "support/rules_writer.h"
#include "support/vcr_writer.h"

namespace drovane::test {

// Makes the sample art, message files, texts, recordings and premade characters that the shell's
// screens read, and gathers most of them in one file list. The art is flat colour, so a test can
// tell a picture by a single pixel, and its sizes and colours are largely shared constants. The
// small builders return bytes or text and keep no state of their own; shell_sample_files calls
// them and pairs each result with its path. Interface art is placed by number, through a name list
// that is built once.
const char* const SHELL_MENU_LABELS[5] = {"INTRO", "NEW GAME", "LOAD GAME", "CREDITS", "EXIT"};

// The first field names the character's files: "combat" gives premade/combat.gcd and
// premade/combat.bio. The seven numbers replace the primaries of the default player, and the story
// lines are already broken to the width they are shown in, since the biography writer keeps these
// breaks.
const PremadeSpec SHELL_PREMADES[3] = {
    {"combat", "Brannoc", {8, 6, 7, 4, 5, 6, 4},
        {"Brannoc grew up at the", "post by the founder's", "house, where the guard", "taught him to hold a",
            "blade. When raiders came", "down from the hills, he", "stood at the gate and", "saw them off. Now he",
            "means to walk the old", "road north and learn", "what became of the", "founder."}},
    {"ranger", "Ilse", {5, 7, 5, 5, 7, 9, 6},
        {"Ilse was raised at the", "mill below the tower,", "until the river moved", "and the wheel stopped.",
            "She tracks game in the", "hills and keeps out of", "the raiders' sight. She", "knows every path in the",
            "valley but the road", "north."}},
    {"envoy", "Oswin", {4, 6, 5, 9, 8, 6, 7},
        {"Oswin carried the", "keeper's letters from", "the tower to the post", "and back, and haggled for",
            "grain on the way. He", "talks his way past", "trouble more often than", "he fights it. Someone",
            "must bring news from", "beyond the hills, and", "he has asked to go."}},
};

std::string interface_art_name(int index)
{
    // The list is built on the first call and kept, so the many lookups of shell_sample_files do
    // not build it again.
    static const std::vector<std::string> names = interface_art_list({"iface.frm", "cursor.frm", "mask.frm"});
    // The sign is checked before the cast, because a negative index would turn into a huge size.
    // An index outside the list gives an empty name.
    return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)] : "";
}

std::string interface_art_path(int index)
{
    // An index outside the list leaves only the directory, so a caller must pass a number that the
    // list holds.
    return "art/intrface/" + interface_art_name(index);
}

std::vector<uint8_t> shell_solid_frame(int width, int height, uint8_t color)
{
    FrmSpec spec;
    FrameSpec frame;
    frame.width = width;
    frame.height = height;
    // The width is widened before the multiplication, so the product is computed as size_t; 26 by
    // 26 gives 676 pixels of one colour.
    frame.pixels.assign(static_cast<size_t>(width) * height, color);
    // One stored direction holding one frame makes a still picture.
    spec.stored.push_back({frame});
    return frm_bytes(spec);
}

std::string shell_misc_messages()
{
    // Each entry is a number, an empty middle field and the text. The number is what identifies a
    // message, so gaps are fine, but a text moved to another number would turn up in the wrong
    // place. Entries 9 to 13 take the menu labels from the shared array in order, which keeps the
    // file and the tests that compare against the labels in step.
    return message_text({
        {"0", "", SHELL_QUIT_QUESTION},
        {"3", "", "Screen shot taken."},
        {"4", "", "Quick load done."},
        {"5", "", "Quick save done."},
        {"7", "", "You cannot do that in combat."},
        {"8", "", "Screen shot failed."},
        {"9", "", SHELL_MENU_LABELS[0]},
        {"10", "", SHELL_MENU_LABELS[1]},
        {"11", "", SHELL_MENU_LABELS[2]},
        {"12", "", SHELL_MENU_LABELS[3]},
        {"13", "", SHELL_MENU_LABELS[4]},
        {"14", "", SHELL_MENU_LINE},
        {"15", "", "Action Points"},
        {"16", "", "Hit Points"},
        {"17", "", "You need a motion sensor in your hand."}, {"18", "", "Your motion sensor has no charge left."},
        // Radiation sickness by level, the dose that brought it and the counter's clicks.
        {"1000", "", "The radiation leaves you slightly unwell."},
        {"1001", "", "The radiation leaves you unwell."},
        {"1002", "", "The radiation leaves you sick."},
        {"1003", "", "The radiation leaves you very sick."},
        {"1004", "", "The radiation leaves you gravely sick."},
        {"1005", "", "The radiation leaves you close to death."},
        {"1006", "", "The radiation has killed you."},
        {"1007", "", "You have taken a heavy dose of radiation."},
        {"1008", "", "Your radiation counter clicks."},
        {"1009", "", "Your radiation counter clicks wildly."},
        {"2000", "", "You cannot reach that from here."},
        {"2001", "", "The lock is jammed."},
        {"3000", "", "You have been poisoned."},
        {"3001", "", "The poison burns in your veins."},
        {"4000", "", "The explosive goes off early!"},
        // A fighter's own doings, between its name and its item's.
        {"5000", "", "uses the"},
        {"5001", "", "puts away the empty"},
        {"5002", "", "reloads the"},
        {"6000", "", "ASK ABOUT:"},
    });
}

std::string shell_dbox_messages()
{
    // The four labels are shared constants, while 120 is written out here, so a test that looks
    // for that text must repeat it.
    return message_text({
        {"100", "", SHELL_DBOX_LABELS[0]},
        {"101", "", SHELL_DBOX_LABELS[1]},
        {"102", "", SHELL_DBOX_LABELS[2]},
        {"103", "", SHELL_DBOX_LABELS[3]},
        {"120", "", "NAMES STOP AT 8 LETTERS"},
    });
}

std::string shell_options_messages()
{
    // The numbers fall into groups: 0 to 4 for the options menu, 100 to 122 for the preferences
    // title and its labels, 201 to 223 for the settings' values, and 300 and 301 for the pause
    // box. Equal texts such as EASY under 203 and 206 are separate entries, and merging them would
    // leave one number without a text.
    return message_text({
        {"0", "", "SAVE GAME"}, {"1", "", "LOAD GAME"}, {"2", "", "PREFERENCES"}, {"3", "", "EXIT"},
        {"4", "", "DONE"},
        {"100", "", "PREFERENCES"},
        {"101", "", "GAME DIFFICULTY"}, {"102", "", "COMBAT DIFFICULTY"}, {"103", "", "VIOLENCE LEVEL"},
        {"104", "", "TARGET HIGHLIGHT"}, {"105", "", "COMBAT LOOKS"},
        {"106", "", "COMBAT MESSAGES"}, {"107", "", "COMBAT TAUNTS"}, {"108", "", "LANGUAGE FILTER"},
        {"109", "", "RUNNING"}, {"110", "", "SUBTITLES"}, {"111", "", "ITEM HIGHLIGHT"},
        {"112", "", "COMBAT SPEED"}, {"113", "", "TEXT DELAY"}, {"114", "", "MASTER VOLUME"},
        {"115", "", "MUSIC VOLUME"}, {"116", "", "EFFECTS VOLUME"}, {"117", "", "SPEECH VOLUME"},
        {"118", "", "BRIGHTNESS"}, {"119", "", "MOUSE SPEED"},
        {"120", "", "DEFAULT"}, {"121", "", "CANCEL"}, {"122", "", "SPEED UP PLAYER"},
        {"201", "", "ON"}, {"202", "", "OFF"}, {"203", "", "EASY"}, {"204", "", "NORMAL"}, {"205", "", "HARD"},
        {"206", "", "EASY"}, {"207", "", "NORMAL"}, {"208", "", "HARD"}, {"209", "", "NORMAL"},
        {"210", "", "FASTEST"}, {"211", "", "LONG"}, {"212", "", "SHORT"}, {"213", "", "AIMING ONLY"},
        {"214", "", "NONE"}, {"215", "", "LOW"}, {"216", "", "MOST BLOOD"}, {"217", "", "SLOW"},
        {"218", "", "FAST"}, {"219", "", "ALWAYS"}, {"221", "", "QUIET"}, {"222", "", "LOUD"},
        {"223", "", "BRIGHT"},
        {"300", "", "DONE"}, {"301", "", "PAUSED"},
    });
}

std::string shell_credits_text()
{
    // The text holds lines beginning with ";", "@" and "#", plain lines and empty ones, so a
    // reader meets every one of these forms.
    return "; The credits of the sample data set.\n"
           "@DROVANE\n"
           "A SAMPLE WORLD\n"
           "\n"
           "@WRITTEN BY\n"
           "THE PROJECT'S OWN FILE WRITERS\n"
           "#IN CODE, NOT BY HAND\n"
           "\n"
           "@THANKS\n"
           "EVERYONE WHO PLAYS IT\n";
}

std::string shell_quotes_text()
{
    // The same line marks as in the credits, but here the "#" line follows a heading directly.
    return "; Sayings of the sample world.\n"
           "@THE GUARD\n"
           "NOBODY GETS PAST THE DOOR.\n"
           "\n"
           "@THE RAIDER\n"
           "#WHAT IS IN THE CHEST?\n";
}

std::string shell_narration_subtitles(const std::vector<std::string>& texts)
{
    std::string out;
    for (size_t i = 0; i < texts.size(); i++) {
        // Numbering starts at 1: two texts give "1:first" and "2:second", each on its own line. A
        // text with a line break inside would spill onto a line without a number.
        out += std::to_string(i + 1) + ":" + texts[i] + "\n";
    }
    return out;
}

std::vector<uint8_t> shell_demo_description()
{
    // The record has a fixed size of 30 bytes, filled with zeros first, so the names are ended and
    // padded without further work.
    std::vector<uint8_t> bytes(30, 0);
    const char recording[] = "DEMO1.VCR";
    const char map[] = "S13ENT.MAP";
    // The size less one leaves out the closing zero of the literal. The 9 letters fill bytes 0 to
    // 8, and byte 9 is already zero.
    std::copy(recording, recording + sizeof(recording) - 1, bytes.begin());
    // The map name starts at byte 13 and takes 10 letters, up to byte 22.
    std::copy(map, map + sizeof(map) - 1, bytes.begin() + 13);
    // The key is the last two bytes; byte 28, the high one, stays zero.
    bytes[29] = 18;  // Ctrl-R, big-endian
    return bytes;
}

// Times run at 16 to an input pass, so pass 60 is stamped 960. The right arrow is held from pass
// 60 to 150 and the down arrow from 200 to 260; the mouse record with zero values at pass 400
// keeps the recording going 140 passes after the last key. Key records must stay in pairs, or a
// key would be left held down.
std::vector<uint8_t> shell_demo_recording()
{
    // Key numbers 79 and 81 are the right and down arrows; a replayed key record toggles its key.
    return VcrWriter()
        .start(0, 0, 320, 240)
        .key(60 * 16, 60, 79)
        .key(150 * 16, 150, 79)
        .key(200 * 16, 200, 81)
        .key(260 * 16, 260, 81)
        .mouse(400 * 16, 400, 0, 0, 0)
        .bytes();
}

std::vector<uint8_t> shell_frames(int width, int height, const std::vector<uint8_t>& colors)
{
    FrmSpec spec;
    // The frames all go into one stored direction, one for each colour and in the order given, so
    // {64, 65} makes a picture of two frames. An empty colour list would store a direction without
    // frames.
    std::vector<FrameSpec> frames;
    for (uint8_t color : colors) {
        FrameSpec frame;
        frame.width = width;
        frame.height = height;
        frame.pixels.assign(static_cast<size_t>(width) * height, color);
        frames.push_back(frame);
    }
    spec.stored.push_back(frames);
    return frm_bytes(spec);
}

std::string shell_global_vars_text(int count)
{
    // NOT_A_VAR stands before the section's header. A reader that counted it would see 99 as
    // variable 0 and find each later value one place off.
    std::string text = "// The game's global variables.\nNOT_A_VAR := 99;\nGAME_GLOBAL_VARS:\n";
    for (int i = 0; i < count; i++) {
        // The longest line, with two ten-digit indexes, needs 45 characters and a closing zero, so
        // 64 is enough.
        char line[64];
        // The world map's story clocks and destroyed-town marks start at 0, so no story event fires at once;
        // the water countdown is stopped (2), so days of travel do not end the game.
        bool story = i == 17 || i == 18 || i == 55 || i == 147;
        // The player's karma (155) and the titles of the character screen's karma tab start at 0: a new
        // character has earned none of them.
        bool standing = i == 155 || i == 156 || i == 157 || i == 158 || (i >= 189 && i <= 194);
        // Index 101 is tested first, then the zeroed ones, and the rest take their index modulo 7:
        // variable 20 starts at 6, while 17 starts at 0 and not at 3. Neighbours thus mostly
        // differ, which lets a test notice a read from the wrong index. A new variable that must
        // start at rest belongs in one of the two conditions above.
        int value = i == 101 ? 2 : (story || standing ? 0 : i % 7);
        std::snprintf(line, sizeof(line), "GVAR_%d := %d; // variable %d\n", i, value, i);
        text += line;
    }
    return text;
}

// Passes 10 and 11 are stamped 160 and 176, at 16 to a pass, so the key is down for a single pass.
std::vector<uint8_t> shell_menu_quit_recording()
{
    // Key number 41 is Escape; the press comes ten input passes in, well inside the menu's loop, and the
    // second record (a replayed key record toggles its key) releases it.
    return VcrWriter().start(0, 0, 320, 240).key(160, 10, 41).key(176, 11, 41).bytes();
}

static std::vector<uint8_t> text_bytes(const std::string& text)
{
    // Only the text's own characters are copied; no closing zero is added to the file.
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string shell_biography_text(const PremadeSpec& premade)
{
    std::string text;
    // Each story line gets its own line break, the last one included, so the file has as many
    // lines as the spec has entries.
    for (const char* line : premade.story) {
        text += std::string(line) + "\n";
    }
    return text;
}

// Paths are relative to the data set's root. Art numbers here are positions in the interface art
// list, so the number and the size on a line must be changed together with the screen that uses
// them.
std::vector<WorldFile> shell_sample_files()
{
    std::vector<WorldFile> files;
    // The helper writes straight into the list above, so files end up in the order of these calls.
    auto add = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        files.push_back({false, path, bytes});
    };
    add(interface_art_path(140), shell_solid_frame(640, 480, SHELL_MENU_COLOR));
    add(interface_art_path(299), shell_solid_frame(26, 26, SHELL_BUTTON_UP_COLOR));
    add(interface_art_path(300), shell_solid_frame(26, 26, SHELL_BUTTON_DOWN_COLOR));
    add(interface_art_path(174), shell_solid_frame(640, 480, SHELL_SELECT_COLOR));
    for (int art : {122, 123, 124, 125}) {
        // Art 122 to 125 gets colours 62 to 65, one for each picture. The knob and switch frames
        // below use some of the same colours, so a colour identifies a picture only within its own
        // screen.
        add(interface_art_path(art), shell_solid_frame(20, 18, static_cast<uint8_t>(art - 60)));
    }
    add(interface_art_path(8), shell_solid_frame(15, 16, SHELL_BUTTON_UP_COLOR));
    add(interface_art_path(9), shell_solid_frame(15, 16, SHELL_BUTTON_DOWN_COLOR));
    for (int face : {201, 202, 203}) {
        // The three faces get consecutive colours, starting at SHELL_FACE_COLOR for art 201, so a
        // test can see which character is shown.
        add(interface_art_path(face), shell_solid_frame(100, 120, static_cast<uint8_t>(SHELL_FACE_COLOR + face - 201)));
    }
    add(interface_art_path(218), shell_solid_frame(SHELL_SMALL_BOX_WIDTH, SHELL_SMALL_BOX_HEIGHT, SHELL_MENU_COLOR));
    add(interface_art_path(217), shell_solid_frame(SHELL_LARGE_BOX_WIDTH, SHELL_LARGE_BOX_HEIGHT, SHELL_MENU_COLOR));
    add(interface_art_path(209), shell_solid_frame(SHELL_PLATE_WIDTH, SHELL_PLATE_HEIGHT, SHELL_SELECT_COLOR));
    add(interface_art_path(224), shell_solid_frame(SHELL_PICKER_WIDTH, SHELL_LIST_PICKER_HEIGHT, SHELL_MENU_COLOR));
    add(interface_art_path(225), shell_solid_frame(SHELL_PICKER_WIDTH, SHELL_SAVE_PICKER_HEIGHT, SHELL_MENU_COLOR));
    for (int art : {181, 182, 199, 200}) {
        // The odd numbers, 181 and 199, are the arrows at rest, and the even ones, 182 and 200,
        // the pressed ones. A number added to this loop has to follow the same pattern.
        add(interface_art_path(art), shell_solid_frame(SHELL_ARROW_WIDTH, SHELL_ARROW_HEIGHT,
                                                       art % 2 == 1 ? SHELL_BUTTON_UP_COLOR : SHELL_BUTTON_DOWN_COLOR));
    }
    add(interface_art_path(220), shell_solid_frame(SHELL_OPTIONS_WIDTH, SHELL_OPTIONS_HEIGHT, SHELL_MENU_COLOR));
    add(interface_art_path(221), shell_solid_frame(SHELL_OPTIONS_BUTTON_WIDTH, SHELL_OPTIONS_BUTTON_HEIGHT,
                                                   SHELL_BUTTON_UP_COLOR));
    add(interface_art_path(222), shell_solid_frame(SHELL_OPTIONS_BUTTON_WIDTH, SHELL_OPTIONS_BUTTON_HEIGHT,
                                                   SHELL_BUTTON_DOWN_COLOR));
    add(interface_art_path(208), shell_solid_frame(SHELL_PAUSE_WIDTH, SHELL_PAUSE_HEIGHT, SHELL_MENU_COLOR));
    add(interface_art_path(240), shell_solid_frame(640, 480, SHELL_MENU_COLOR));
    add(interface_art_path(241), shell_solid_frame(SHELL_SLIDER_WIDTH, 12, SHELL_BUTTON_UP_COLOR));
    add(interface_art_path(247), shell_solid_frame(SHELL_SLIDER_WIDTH, 12, SHELL_BUTTON_DOWN_COLOR));
    // The knob has four frames, each in its own colour, so the position it is drawn in can be read
    // from one pixel; the switch on the next line works the same way with two.
    add(interface_art_path(242), shell_frames(SHELL_KNOB_SIZE, 47, {60, 61, 62, 63}));
    add(interface_art_path(243), shell_frames(SHELL_SWITCH_WIDTH, 25, {64, 65}));
    add(interface_art_path(244), shell_solid_frame(SHELL_CHECK_SIZE, SHELL_CHECK_SIZE, SHELL_BUTTON_DOWN_COLOR));
    add(interface_art_path(245), shell_solid_frame(SHELL_CHECK_SIZE, SHELL_CHECK_SIZE, SHELL_BUTTON_UP_COLOR));
    add(interface_art_path(246), shell_solid_frame(190, 85, SHELL_SELECT_COLOR));
    // Four frames with consecutive colours show which step of the animation is on the screen.
    add(interface_art_path(39), shell_frames(SHELL_EXPLOSION_SIZE, SHELL_EXPLOSION_SIZE,
                                             {SHELL_EXPLOSION_COLOR, SHELL_EXPLOSION_COLOR + 1,
                                              SHELL_EXPLOSION_COLOR + 2, SHELL_EXPLOSION_COLOR + 3}));
    add(interface_art_path(297), shell_solid_frame(640, 480, SHELL_MENU_COLOR));
    add(interface_art_path(309), shell_solid_frame(640, 480, SHELL_MENU_COLOR));

    add("text/english/game/misc.msg", text_bytes(shell_misc_messages()));
    add("text/english/game/dbox.msg", text_bytes(shell_dbox_messages()));
    add("text/english/game/options.msg", text_bytes(shell_options_messages()));
    add("text/english/credits.txt", text_bytes(shell_credits_text()));
    add("text/english/quotes.txt", text_bytes(shell_quotes_text()));
    add("text/english/game/script.msg", text_bytes(message_text({{"100", "", "Script"}})));
    // The variable file is written with the default count, so its length follows the declaration
    // of shell_global_vars_text.
    add("data/shelm13.gam", text_bytes(shell_global_vars_text()));

    for (const PremadeSpec& premade : SHELL_PREMADES) {
        // Numbers are fetched anew for each character, so nothing carries over from the one
        // before.
        CritterNumbers numbers = rules_player_numbers();
        // Only the primaries are replaced; the other numbers stay those of the default player.
        std::copy(premade.primaries.begin(), premade.primaries.end(), numbers.primaries.begin());
        // The arguments after the name are the same for all three, so the characters differ in
        // their primaries, name and story alone.
        add(std::string("premade/") + premade.row + ".gcd",
            character_file_bytes(critter_block(numbers), premade.name, {0, 3, 8, -1}, {-1, -1}, 0));
        add(std::string("premade/") + premade.row + ".bio", text_bytes(shell_biography_text(premade)));
    }
    // The recording goes in under a shared name, so whoever plays it back need not repeat the
    // path.
    add(SHELL_MENU_QUIT_RECORDING, shell_menu_quit_recording());
    // The new game's start map is the sample map under the start map's name.
    add("maps/S13ENT.MAP", sample_world_scripted_map(true));
    return files;
}

} // namespace drovane::test
