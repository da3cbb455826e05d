// The files the game shell reads beyond the world.
#include "support/shell_sample.h"

#include <cstdio>

#include "support/art_writer.h"
#include "support/interface_art.h"
#include "support/message_writer.h"
#include "support/rules_writer.h"
#include "support/vcr_writer.h"

namespace drovane::test {

const char* const SHELL_MENU_LABELS[5] = {"INTRO", "NEW GAME", "LOAD GAME", "CREDITS", "EXIT"};

const PremadeSpec SHELL_PREMADES[3] = {
    {"combat", "Brannoc", {8, 6, 7, 4, 5, 6, 4}},
    {"ranger", "Ilse", {5, 7, 5, 5, 7, 9, 6}},
    {"envoy", "Oswin", {4, 6, 5, 9, 8, 6, 7}},
};

std::string interface_art_name(int index)
{
    static const std::vector<std::string> names = interface_art_list({"iface.frm", "cursor.frm", "mask.frm"});
    return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)] : "";
}

std::string interface_art_path(int index)
{
    return "art/intrface/" + interface_art_name(index);
}

std::vector<uint8_t> shell_solid_frame(int width, int height, uint8_t color)
{
    FrmSpec spec;
    FrameSpec frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, color);
    spec.stored.push_back({frame});
    return frm_bytes(spec);
}

std::string shell_misc_messages()
{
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
    });
}

std::string shell_dbox_messages()
{
    return message_text({
        {"100", "", SHELL_DBOX_LABELS[0]},
        {"101", "", SHELL_DBOX_LABELS[1]},
        {"102", "", SHELL_DBOX_LABELS[2]},
        {"103", "", SHELL_DBOX_LABELS[3]},
    });
}

std::string shell_global_vars_text(int count)
{
    std::string text = "// The game's global variables.\nNOT_A_VAR := 99;\nGAME_GLOBAL_VARS:\n";
    for (int i = 0; i < count; i++) {
        char line[64];
        std::snprintf(line, sizeof(line), "GVAR_%d := %d; // variable %d\n", i, i % 7, i);
        text += line;
    }
    return text;
}

std::vector<uint8_t> shell_menu_quit_recording()
{
    // Key number 41 is Escape; the press comes ten input passes in, well inside the menu's loop, and the
    // second record (a replayed key record toggles its key) releases it.
    return VcrWriter().start(0, 0, 320, 240).key(160, 10, 41).key(176, 11, 41).bytes();
}

static std::vector<uint8_t> text_bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string shell_biography_text(const std::string& name)
{
    return name + " grew up\non the sample map.\nEach line of this\nstory is drawn below\nthe one before it.\n";
}

std::vector<WorldFile> shell_sample_files()
{
    std::vector<WorldFile> files;
    auto add = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        files.push_back({false, path, bytes});
    };
    add(interface_art_path(140), shell_solid_frame(640, 480, SHELL_MENU_COLOR));
    add(interface_art_path(299), shell_solid_frame(26, 26, SHELL_BUTTON_UP_COLOR));
    add(interface_art_path(300), shell_solid_frame(26, 26, SHELL_BUTTON_DOWN_COLOR));
    add(interface_art_path(174), shell_solid_frame(640, 480, SHELL_SELECT_COLOR));
    for (int art : {122, 123, 124, 125}) {
        add(interface_art_path(art), shell_solid_frame(20, 18, static_cast<uint8_t>(art - 60)));
    }
    add(interface_art_path(8), shell_solid_frame(15, 16, SHELL_BUTTON_UP_COLOR));
    add(interface_art_path(9), shell_solid_frame(15, 16, SHELL_BUTTON_DOWN_COLOR));
    for (int face : {201, 202, 203}) {
        add(interface_art_path(face), shell_solid_frame(100, 120, static_cast<uint8_t>(SHELL_FACE_COLOR + face - 201)));
    }
    add(interface_art_path(218), shell_solid_frame(SHELL_SMALL_BOX_WIDTH, SHELL_SMALL_BOX_HEIGHT, SHELL_MENU_COLOR));
    add(interface_art_path(217), shell_solid_frame(SHELL_LARGE_BOX_WIDTH, SHELL_LARGE_BOX_HEIGHT, SHELL_MENU_COLOR));
    add(interface_art_path(209), shell_solid_frame(SHELL_PLATE_WIDTH, SHELL_PLATE_HEIGHT, SHELL_SELECT_COLOR));
    add(interface_art_path(224), shell_solid_frame(SHELL_PICKER_WIDTH, SHELL_LIST_PICKER_HEIGHT, SHELL_MENU_COLOR));
    add(interface_art_path(225), shell_solid_frame(SHELL_PICKER_WIDTH, SHELL_SAVE_PICKER_HEIGHT, SHELL_MENU_COLOR));
    for (int art : {181, 182, 199, 200}) {
        add(interface_art_path(art), shell_solid_frame(SHELL_ARROW_WIDTH, SHELL_ARROW_HEIGHT,
                                                       art % 2 == 1 ? SHELL_BUTTON_UP_COLOR : SHELL_BUTTON_DOWN_COLOR));
    }
    add(interface_art_path(297), shell_solid_frame(640, 480, SHELL_MENU_COLOR));
    add(interface_art_path(309), shell_solid_frame(640, 480, SHELL_MENU_COLOR));

    add("text/english/game/misc.msg", text_bytes(shell_misc_messages()));
    add("text/english/game/dbox.msg", text_bytes(shell_dbox_messages()));
    add("text/english/game/script.msg", text_bytes(message_text({{"100", "", "Script"}})));
    add("data/shelm13.gam", text_bytes(shell_global_vars_text()));

    for (const PremadeSpec& premade : SHELL_PREMADES) {
        CritterNumbers numbers = rules_player_numbers();
        std::copy(premade.primaries.begin(), premade.primaries.end(), numbers.primaries.begin());
        add(std::string("premade/") + premade.row + ".gcd",
            character_file_bytes(critter_block(numbers), premade.name, {0, 3, 8, -1}, {-1, -1}, 0));
        add(std::string("premade/") + premade.row + ".bio", text_bytes(shell_biography_text(premade.name)));
    }
    add(SHELL_MENU_QUIT_RECORDING, shell_menu_quit_recording());
    // The new game's start map is the sample map under the start map's name.
    add("maps/S13ENT.MAP", sample_world_scripted_map(true));
    return files;
}

} // namespace drovane::test
