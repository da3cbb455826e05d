// The character editor's files: both backgrounds, the identity faces, the tab strips, the marks, slider and
// small windows' art, the perk dialog's background, the card pictures, and "editor.msg".
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/message_writer.h"
#include "support/rules_writer.h"
#include "support/shell_sample.h"

namespace drovane::sample {

namespace {

const uint8_t kPanel = grey(9);
const uint8_t kScreen = grey(2);
const uint8_t kLight = grey(18);
const uint8_t kDark = grey(1);
const uint8_t kLabel = cube(4, 4, 2);
const uint8_t kPaper = cube(5, 5, 4);
const uint8_t kInk = grey(0);
// Card pictures: the highest number the rules and the editor ask for (perk pictures are 72 + perk).
constexpr int kPictureCount = 136;

std::vector<uint8_t> frame(const Picture& picture)
{
    test::FrmSpec spec;
    test::FrameSpec f;
    f.width = picture.width;
    f.height = picture.height;
    f.pixels = picture.pixels;
    spec.stored.push_back({f});
    for (int d = 0; d < 6; d++) {
        spec.shift_x[d] = 0;
        spec.shift_y[d] = 0;
    }
    return test::frm_bytes(spec);
}

void rim(Picture& p, int x, int y, int w, int h, uint8_t top_left, uint8_t bottom_right)
{
    p.fill_rect(x, y, w, 1, top_left);
    p.fill_rect(x, y, 1, h, top_left);
    p.fill_rect(x, y + h - 1, w, 1, bottom_right);
    p.fill_rect(x + w - 1, y, 1, h, bottom_right);
}

// A dark screen sunk into the panel.
void screen(Picture& p, int x, int y, int w, int h)
{
    p.fill_rect(x, y, w, h, kScreen);
    rim(p, x - 1, y - 1, w + 2, h + 2, kDark, kLight);
}

void label(Picture& p, int x, int y, const std::string& text)
{
    p.text(x, y, text, 1, kLabel);
}

Picture background(bool creation)
{
    Picture p(640, 480, kPanel);
    rim(p, 0, 0, 640, 480, kLight, kDark);
    // Primary statistics: a short name, the digits' well and the word's screen on each row.
    const int rows[7] = {37, 70, 103, 136, 169, 202, 235};
    const char* names[7] = {"ST", "PE", "EN", "CH", "IN", "AG", "LK"};
    for (int k = 0; k < 7; k++) {
        p.text(22, rows[k] + 6, names[k], 2, kLabel);
        screen(p, 58, rows[k], 28, 24);
        screen(p, 100, rows[k] + 5, 46, 16);
    }
    // Character points or the level box; the derived boxes; the skills with their counter.
    if (creation) {
        screen(p, 126, 282, 28, 24);
    } else {
        screen(p, 30, 278, 128, 36);
    }
    screen(p, 191, 41, 122, 114);
    screen(p, 191, 175, 122, 138);
    // Wide enough for a value of "100%" at x 573.
    screen(p, 370, 24, 232, 222);
    screen(p, 522, 228, 28, 24);
    // The card: paper for black text and pictures.
    p.fill_rect(345, 267, 277, 170, kPaper);
    rim(p, 344, 266, 279, 172, kDark, kLight);
    if (creation) {
        screen(p, 45, 351, 249, 104);
    } else {
        screen(p, 30, 358, 286, 114);
    }
    // Button wells under the three red buttons.
    for (int x : {343, 455, 552}) {
        rim(p, x - 2, 452, 19, 20, kDark, kLight);
    }
    label(p, 8, 466, creation ? "NEW CHARACTER" : "CHARACTER");
    return p;
}

// An identity face: a raised plate, its pressed form sunk and darker.
Picture face(int w, int h, bool pressed)
{
    Picture p(w, h, pressed ? grey(6) : grey(12));
    rim(p, 0, 0, w, h, pressed ? kDark : kLight, pressed ? kLight : kDark);
    return p;
}

Picture mask(int w, int h)
{
    return Picture(w, h, 1);
}

// A tab strip: three tabs, the shown one raised into the folder.
Picture tabs(int shown)
{
    Picture p(310, 30, kPanel);
    for (int t = 0; t < 3; t++) {
        int x = 4 + t * 100;
        bool up = t == shown;
        p.fill_rect(x, up ? 0 : 4, 98, up ? 30 : 26, up ? kScreen : grey(5));
        rim(p, x, up ? 0 : 4, 98, up ? 30 : 26, kLight, kDark);
    }
    return p;
}

// The skill slider: a pointer aimed at the row on its left.
Picture slider()
{
    Picture p(20, 22, 0);
    for (int y = 0; y < 22; y++) {
        int half = y < 11 ? y : 21 - y;
        p.fill_rect(10 - half / 2, y, half / 2 + 10, 1, cube(5, 4, 0));
    }
    return p;
}

// The tag and trait marks: as tall as a skill row of font 101 (its height and one), so that the column of
// marks, each as far below the last as it is tall, stays beside the skills it tags; a round 8 pixels across
// with a clear pixel round it, so that neighbours stay apart.
Picture mark(bool pressed)
{
    Picture p(10, 10, 0);
    uint8_t body = pressed ? cube(2, 0, 0) : cube(5, 1, 0);
    p.fill_rect(3, 1, 4, 8, body);
    p.fill_rect(2, 2, 6, 6, body);
    p.fill_rect(1, 3, 8, 4, body);
    p.fill_rect(3, 3, 2, 2, pressed ? cube(3, 1, 1) : cube(5, 4, 3));
    return p;
}

// A gender button reads its word. The female one is wider: the gender window puts it 49 pixels right of the
// male one and has room to its right.
Picture sex_button(bool female, bool pressed)
{
    const std::string word = female ? "FEMALE" : "MALE";
    const int w = female ? 56 : 44;
    Picture p(w, 38, pressed ? grey(6) : grey(12));
    rim(p, 0, 0, w, 38, pressed ? kDark : kLight, pressed ? kLight : kDark);
    p.text((w - Picture::text_width(word, 2)) / 2, 14, word, 2, pressed ? cube(5, 5, 0) : kInk);
    return p;
}

Picture age_decor()
{
    Picture p(154, 32, 0);
    screen(p, 46, 2, 32, 28);
    return p;
}

Picture name_field()
{
    Picture p(144, 22, kScreen);
    rim(p, 0, 0, 144, 22, kDark, kLight);
    return p;
}

Picture perk_background()
{
    Picture p(573, 230, kPanel);
    rim(p, 0, 0, 573, 230, kLight, kDark);
    screen(p, 45, 43, 192, 129);
    p.fill_rect(270, 15, 290, 200, kPaper);
    rim(p, 269, 14, 292, 202, kDark, kLight);
    for (int x : {48, 153}) {
        rim(p, x - 2, 184, 19, 20, kDark, kLight);
    }
    return p;
}

// What a card picture shows: an emblem of its kind over the name of its subject.
enum class Emblem { Figure, Tool, Badge, Star, Balance, Sheet };

struct CardSubject {
    Emblem emblem;
    std::string name;
};

// The subject of card picture i, by the numbers the rules and the editor give their cards: primary statistics
// 0 to 6, the level's three 7 to 9, hit points and the seven conditions 10 to 17, derived statistics from 18,
// the skills 28 to 45, kills 46, karma 47 to 53, the traits 54 to 70 and the perks 71 to 135. A few derived
// statistics share a skill's or a perk's number; those show the skill or the perk.
CardSubject card_subject(int i)
{
    if (i >= 0 && i <= 6) {
        return {Emblem::Figure, test::stat_name_text(i)};
    }
    if (i >= 28 && i <= 45) {
        return {Emblem::Tool, test::skill_name_text(i - 28)};
    }
    if (i >= 55 && i <= 70) {
        return {Emblem::Badge, test::trait_name_text(i - 55)};
    }
    if (i >= 72 && i <= 135) {
        return {Emblem::Star, test::perk_name_text(i - 72)};
    }
    if (i >= 11 && i <= 17) {
        const char* conditions[7] = {"Poisoned", "Radiated", "Eye Damage", "Crip R Arm", "Crip L Arm",
                                     "Crip R Leg", "Crip L Leg"};
        return {Emblem::Figure, conditions[i - 11]};
    }
    if (i >= 47 && i <= 53) {
        return {Emblem::Balance, "Karma"};
    }
    switch (i) {
    case 7:
        return {Emblem::Sheet, "Level"};
    case 8:
        return {Emblem::Sheet, "Experience"};
    case 9:
        return {Emblem::Sheet, "Next Level"};
    case 10:
        return {Emblem::Figure, "Hit Points"};
    case 18:
        return {Emblem::Figure, "Armor Class"};
    case 20:
        return {Emblem::Figure, "Carry Weight"};
    case 22:
        return {Emblem::Figure, "Damage Res"};
    case 23:
        return {Emblem::Figure, "Poison Res"};
    case 24:
        return {Emblem::Figure, "Sequence"};
    case 25:
        return {Emblem::Figure, "Healing Rate"};
    case 26:
        return {Emblem::Figure, "Critical Chance"};
    case 27:
        return {Emblem::Sheet, "Skills"};
    case 46:
        return {Emblem::Sheet, "Kills"};
    case 54:
        return {Emblem::Badge, "Traits"};
    case 71:
        return {Emblem::Star, "Perks"};
    default:
        return {Emblem::Sheet, ""};
    }
}

void draw_emblem(Picture& p, Emblem emblem)
{
    const int cx = 62;
    switch (emblem) {
    case Emblem::Figure: {
        const uint8_t c = cube(3, 1, 0);
        p.fill_rect(cx - 4, 8, 8, 8, c);
        p.fill_rect(cx - 2, 17, 4, 12, c);
        p.fill_rect(cx - 10, 19, 20, 3, c);
        p.fill_rect(cx - 5, 29, 3, 10, c);
        p.fill_rect(cx + 2, 29, 3, 10, c);
        break;
    }
    case Emblem::Tool: {
        const uint8_t c = cube(0, 2, 4);
        p.fill_rect(cx - 10, 9, 20, 7, c);
        p.fill_rect(cx - 2, 16, 4, 23, c);
        break;
    }
    case Emblem::Badge: {
        const uint8_t c = cube(0, 3, 1);
        for (int k = 0; k < 15; k++) {
            int half = k < 8 ? k : 14 - k;
            p.fill_rect(cx - half * 2, 8 + k * 2, half * 4 + 1, 2, c);
        }
        break;
    }
    case Emblem::Star: {
        const uint8_t c = cube(4, 3, 0);
        p.fill_rect(cx - 2, 8, 5, 31, c);
        p.fill_rect(cx - 15, 21, 31, 5, c);
        for (int k = 0; k < 10; k++) {
            p.fill_rect(cx - 11 + k, 12 + k, 3, 2, c);
            p.fill_rect(cx + 9 - k, 12 + k, 3, 2, c);
            p.fill_rect(cx - 11 + k, 34 - k, 3, 2, c);
            p.fill_rect(cx + 9 - k, 34 - k, 3, 2, c);
        }
        break;
    }
    case Emblem::Balance: {
        const uint8_t c = cube(3, 0, 2);
        p.fill_rect(cx - 16, 12, 33, 3, c);
        p.fill_rect(cx - 1, 8, 3, 31, c);
        p.fill_rect(cx - 8, 36, 17, 3, c);
        for (int side : {-1, 1}) {
            int px = cx + side * 14;
            p.fill_rect(px, 15, 1, 12, c);
            p.fill_rect(px - 6, 27, 13, 3, c);
        }
        break;
    }
    case Emblem::Sheet:
        p.fill_rect(cx - 10, 8, 20, 31, grey(26));
        rim(p, cx - 10, 8, 20, 31, kInk, kInk);
        for (int y = 14; y < 36; y += 5) {
            p.fill_rect(cx - 6, y, 12, 1, kInk);
        }
        break;
    }
}

// Card picture i: ink on paper, an emblem of what it stands for and its name in letters, starting 10 columns in
// so that the card's text wraps beside it.
Picture card_picture(int i)
{
    Picture p(120, 96, kPaper);
    rim(p, 10, 4, 104, 88, kInk, kInk);
    rim(p, 11, 5, 102, 86, kInk, kInk);
    CardSubject subject = card_subject(i);
    draw_emblem(p, subject.emblem);
    // The name in capitals, a line of at most 12 letters each, centred under the emblem.
    std::string name;
    for (char c : subject.name) {
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::vector<std::string> lines;
    std::string word;
    auto flush = [&]() {
        if (word.empty()) {
            return;
        }
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= 12) {
            lines.back() += " " + word;
        } else {
            lines.push_back(word);
        }
        word.clear();
    };
    for (char c : name) {
        if (c == ' ') {
            flush();
        } else {
            word += c;
        }
    }
    flush();
    for (size_t l = 0; l < lines.size() && l < 3; l++) {
        int x = 62 - Picture::text_width(lines[l], 2) / 2;
        p.text(x, 46 + static_cast<int>(l) * 13, lines[l], 2, kInk);
    }
    return p;
}

std::string editor_messages()
{
    std::vector<std::vector<std::string>> m = {
        {"100", "", "DONE"}, {"101", "", "OPTIONS"}, {"102", "", "CANCEL"}, {"103", "", "PRINT"},
        {"104", "", "AGE"}, {"107", "", "MALE"}, {"108", "", "FEMALE"}, {"109", "", "PERKS"},
        {"110", "", "KARMA"}, {"111", "", "KILLS"}, {"112", "", "SKILL POINTS"}, {"113", "", "LEVEL:"},
        {"114", "", "EXP:"}, {"115", "", "NEXT:"}, {"116", "", "CHAR POINTS"}, {"117", "", "SKILLS"},
        {"118", "", "Character points"}, {"119", "", "Spend all your points first."},
        {"120", "", "Character Points"}, {"121", "", "Points to spend on your primary statistics."},
        {"122", "", "Next Level"}, {"123", "", "Experience needed for the next level."},
        {"124", "", "Perks"}, {"125", "", "Karma"}, {"126", "", "Killed"},
        {"127", "", "Special abilities gained as you grow."}, {"128", "", "What the world thinks of you."},
        {"129", "", "The creatures you have killed."}, {"130", "", "Skill Points"},
        {"131", "", "Points to spend on your skills."}, {"132", "", "This skill is already"},
        {"133", "", "as high as it goes."}, {"134", "", "Points spent before"},
        {"135", "", "cannot come back."}, {"136", "", "No skill points left."}, {"137", "", "Base"},
        {"138", "", "TAG SKILLS"}, {"139", "", "OPTIONAL TRAITS"}, {"140", "", "Tag skills"},
        {"141", "", "Untag a skill first."}, {"142", "", "Tag skills"}, {"143", "", "Tag three skills."},
        {"144", "", "Tag Skills"}, {"145", "", "Three skills you are best at."}, {"146", "", "Traits"},
        {"147", "", "Up to two traits, each with a cost."}, {"148", "", "Traits"},
        {"149", "", "Give up a trait first."}, {"150", "", "Skills"},
        {"151", "", "What you can do, in percent."}, {"152", "", "SELECT A PERK"},
        {"153", "", "SELECT A TRAIT"}, {"154", "", "GIVE UP A TRAIT"}, {"155", "", "TAG A SKILL"},
        {"156", "", "TRAITS"}, {"157", "", "Statistics"}, {"158", "", "No statistic above 10."},
    };
    // The word of a primary statistic's value (message 199 + value, 210 for all above 10) is the one the rules
    // give that value everywhere else: the selection screen and the character screen in play.
    for (int value = 0; value <= 11; value++) {
        m.push_back({std::to_string(199 + value), "", test::stat_level_word(value)});
    }
    const char* derived[] = {"HIT POINTS", "ACTION PTS", "ARMOR CLS", "", "MELEE DMG", "DAMAGE RES",
                             "POISON RES", "RAD RES", "SEQUENCE", "HEALING", "CRIT CHANCE", "CARRY WGT"};
    for (int i = 0; i < 12; i++) {
        m.push_back({std::to_string(300 + i), "", derived[i]});
    }
    const char* conditions[7][2] = {
        {"POISONED", "Poison is in your blood. It eats at your hit points until it passes or is cured."},
        {"RADIATED", "You have taken in radiation. Enough of it weakens you, and worse."},
        {"EYE DAMAGE", "An injury to your eyes spoils your aim and your sight."},
        {"CRIP R ARM", "Your right arm is crippled: what you hold in it serves you poorly."},
        {"CRIP L ARM", "Your left arm is crippled: what needs both hands serves you poorly."},
        {"CRIP R LEG", "Your right leg is crippled: every step costs you more."},
        {"CRIP L LEG", "Your left leg is crippled: every step costs you more."},
    };
    for (int i = 0; i < 7; i++) {
        m.push_back({std::to_string(312 + i), "", conditions[i][0]});
        m.push_back({std::to_string(400 + i), "", conditions[i][1]});
    }
    const char* months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; i++) {
        m.push_back({std::to_string(500 + i), "", months[i]});
    }
    const char* options[] = {"SAVE", "LOAD", "PRINT", "ERASE", "DONE"};
    for (int i = 0; i < 5; i++) {
        m.push_back({std::to_string(600 + i), "", options[i]});
    }
    const std::vector<std::vector<std::string>> sheet = {
        {"605", "", "Erase this character"}, {"606", "", "and start again?"}, {"607", "", " saved."},
        {"609", "", "exists."}, {"610", "", "Write over it?"}, {"611", "", "Could not save "},
        {"612", "", "Could not load "}, {"615", "", "No file list."}, {"616", "", "SHEET"},
        {"617", "", "HERO"}, {"620", "", "DROVANE"}, {"621", "", "CHARACTER SHEET"}, {"622", "", "HOURS"},
        {"623", "", "  ::: Statistics :::"}, {"624", "", "Strength:"}, {"625", "", "Hit Points:"},
        {"626", "", "Strength:"}, {"627", "", "Perception:"}, {"628", "", "Armor Class:"},
        {"629", "", "Healing:"}, {"630", "", "Endurance:"}, {"631", "", "Action Points:"},
        {"632", "", "Critical:"}, {"633", "", "Charisma:"}, {"634", "", "Melee Damage:"},
        {"635", "", "Carry:"}, {"636", "", "Intelligence:"}, {"637", "", "Damage Res.:"},
        {"638", "", "Agility:"}, {"639", "", "Radiation Res.:"}, {"640", "", "Luck:"},
        {"641", "", "Poison Res.:"}, {"642", "", "Name:"}, {"643", "", "Age:"}, {"644", "", "Gender:"},
        {"645", "", "Male"}, {"646", "", "Female"}, {"647", "", "Level:"}, {"648", "", "Exp:"},
        {"649", "", "Next:"}, {"650", "", "  ::: Traits :::"}, {"651", "", "  ::: Perks :::"},
        {"652", "", "  ::: Karma :::"}, {"653", "", "  ::: Skills :::                ::: Kills :::"},
        {"654", "", "  ::: Inventory :::"}, {"655", "", "Total Weight:"},
        {"1000", "", "KARMA: "}, {"1100", "", "Your standing, good or bad."},
    };
    m.insert(m.end(), sheet.begin(), sheet.end());
    const char* titles[9][2] = {
        {"PEACEMAKER", "You ended a quarrel that would have cost lives. People trust your word."},
        {"BLOODY HANDS", "You have killed far more than you had to. Decent folk keep their distance."},
        {"HEARTLESS", "You harmed those too young to fight back. Every town has heard of it."},
        {"JAILER", "You sold people into bondage. Free folk spit at your name."},
        {"SWORN MEMBER", "A family of the city took you in. Its friends are yours, and its enemies too."},
        {"GRAVE ROBBER", "You dug up the dead for what they were buried with."},
        {"HEARTBREAKER", "Your charms are talked about in more than one town."},
        {"OATHBREAKER", "You gave your word and broke it. People remember."},
        {"TOWN CHAMPION", "You won the town's contest of strength, and its folk cheer you in the street."},
    };
    for (int j = 0; j < 9; j++) {
        m.push_back({std::to_string(1001 + j), "", titles[j][0]});
        m.push_back({std::to_string(1101 + j), "", titles[j][1]});
    }
    std::vector<test::MessageEntry> entries;
    for (const auto& e : m) {
        entries.push_back({e[0], e[1], e[2]});
    }
    return test::message_text(entries);
}

} // namespace

void sample_add_editor(SampleSet& set)
{
    auto member = [](std::string name) {
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return name;
    };
    auto picture = [&](int index, const Picture& p) {
        set.master.add(member(test::interface_art_path(index)), frame(p), test::MemberForm::Lzss);
    };
    picture(169, background(true));
    picture(177, background(false));
    // Name, age and gender faces with their masks.
    picture(183, mask(124, 26));
    picture(184, face(124, 26, true));
    picture(185, face(124, 26, false));
    picture(175, mask(80, 26));
    picture(176, face(80, 26, false));
    picture(204, face(80, 26, true));
    picture(187, mask(80, 26));
    picture(188, face(80, 26, false));
    picture(189, face(80, 26, true));
    picture(186, mask(310, 30));
    picture(190, slider());
    for (int index : {195, 196, 197, 198, 206, 207, 219, 38}) {
        picture(index, Picture(8, 8, kPanel));
    }
    picture(205, age_decor());
    picture(210, sex_button(true, false));
    picture(211, sex_button(true, true));
    picture(212, sex_button(false, false));
    picture(213, sex_button(false, true));
    picture(214, name_field());
    picture(215, mark(false));
    picture(216, mark(true));
    picture(178, tabs(1));
    picture(179, tabs(2));
    picture(180, tabs(0));
    picture(86, perk_background());

    // Card pictures (art type 10), one file each, named in the list by number.
    std::string list;
    for (int i = 0; i < kPictureCount; i++) {
        std::string name = "card" + std::to_string(i) + ".frm";
        list += name + "\r\n";
        set.master.add(member("art/devivaru/" + name), frame(card_picture(i)), test::MemberForm::Lzss);
    }
    set.master.add("ART\\DEVIVARU\\DEVIVARU.LST", std::vector<uint8_t>(list.begin(), list.end()));
    set.master.add("TEXT\\ENGLISH\\GAME\\EDITOR.MSG", editor_messages());
}

} // namespace drovane::sample
