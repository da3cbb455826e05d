// The inventory screens' files: the backgrounds of the inventory, use-on, loot, quantity and timer windows,
// their arrows, plus and minus, All and digit art, the examine pointer, the skill panel with its buttons, the
// items' inventory pictures, and "inventry.msg" and "devivaru.msg".
#include <algorithm>
#include <cctype>
#include <string>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/message_writer.h"
#include "support/sample_look.h"
#include "support/sample_world.h"
#include "support/shell_sample.h"
#include "support/world_sample.h"

namespace drovane::sample {

namespace {

// The face sits between the two edges in brightness, so swapping kEdgeLight and kEdgeDark in
// outline() is enough to turn a raised shape into a sunken one.
const uint8_t kPanel = grey(8);
const uint8_t kWell = grey(3);
const uint8_t kEdgeLight = grey(16);
const uint8_t kEdgeDark = grey(1);
const uint8_t kLabel = cube(4, 4, 2);

// A frame whose hot spot is at (hot_x, hot_y) of the picture, as the pointer shapes read it.
std::vector<uint8_t> frame_with_hot(const Picture& picture, int hot_x, int hot_y)
{
    test::FrmSpec spec;
    test::FrameSpec frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels = picture.pixels;
    spec.stored.push_back({frame});
    // The shift is the distance from the hot spot to the middle of the bottom row, and it is the
    // same for all six directions. The 12 x 16 pointer with its hot spot at (0, 0) gets 12 / 2 - 0
    // = 6 and 16 - 1 - 0 = 15.
    for (int d = 0; d < 6; d++) {
        spec.shift_x[d] = picture.width / 2 - hot_x;
        spec.shift_y[d] = picture.height - 1 - hot_y;
    }
    return test::frm_bytes(spec);
}

// With the hot spot at the middle of the bottom row both shifts come out as 0, which suits
// pictures that need no offset.
std::vector<uint8_t> frame_of_picture(const Picture& picture)
{
    return frame_with_hot(picture, picture.width / 2, picture.height - 1);
}

// The bottom and right lines go down last, so the top right and bottom left corner pixels take the
// bottom_right color.
void outline(Picture& p, int x, int y, int w, int h, uint8_t top_left, uint8_t bottom_right)
{
    p.fill_rect(x, y, w, 1, top_left);
    p.fill_rect(x, y, 1, h, top_left);
    p.fill_rect(x, y + h - 1, w, 1, bottom_right);
    p.fill_rect(x + w - 1, y, 1, h, bottom_right);
}

// A sunken well: dark inside, shadow above and left, light below and right.
void well(Picture& p, int x, int y, int w, int h)
{
    p.fill_rect(x, y, w, h, kWell);
    // The rim lies one pixel outside the given rectangle, so x, y, w and h describe the dark
    // inside alone and a caller must leave a pixel free all round.
    outline(p, x - 1, y - 1, w + 2, h + 2, kEdgeDark, kEdgeLight);
}

void label(Picture& p, int x, int y, const std::string& text)
{
    p.text(x, y, text, 1, kLabel);
}

// A panel with a raised rim.
Picture panel(int w, int h)
{
    Picture p(w, h, kPanel);
    outline(p, 0, 0, w, h, kEdgeLight, kEdgeDark);
    // The second outline, two pixels further in and with its colors swapped, turns the edge into a
    // ridge instead of a single step.
    outline(p, 2, 2, w - 4, h - 4, kEdgeDark, kEdgeLight);
    return p;
}

// The player's list column with its arrows' place and the body box; x0 is the list's left edge.
void player_side(Picture& p, int list_x)
{
    // The list is 48 * 6 = 288 pixels high and covers y 35 to 322. The body box below has a fixed
    // x, so list_x moves only the list and its label.
    well(p, list_x, 35, 64, 48 * 6);
    label(p, list_x + 4, 26, "ITEMS");
    well(p, 176, 37, 60, 100);
}

Picture inventory_background()
{
    Picture p = panel(499, 377);
    player_side(p, 46);
    label(p, 178, 28, "BODY");
    well(p, 154, 183, 90, 61);
    label(p, 156, 174, "ARMOR");
    well(p, 154, 286, 90, 61);
    well(p, 245, 286, 90, 61);
    label(p, 156, 277, "LEFT HAND");
    label(p, 247, 277, "RIGHT HAND");
    well(p, 297, 44, 152, 188);
    label(p, 411, 334, "DONE");
    return p;
}

Picture use_on_background()
{
    Picture p = panel(292, 376);
    player_side(p, 44);
    label(p, 176, 150, "USE ON");
    label(p, 207, 333, "DONE");
    return p;
}

Picture loot_background()
{
    Picture p = panel(537, 376);
    player_side(p, 46);
    well(p, 297, 37, 60, 100);
    // The second list has the same y and height as the one from player_side(), so the two columns
    // line up across the window.
    well(p, 424, 35, 64, 48 * 6);
    label(p, 428, 26, "LOOT");
    label(p, 262, 333, "DONE");
    return p;
}

Picture move_window()
{
    Picture p = panel(259, 162);
    well(p, 16, 46, 90, 61);
    well(p, 153, 45, 42, 24);
    label(p, 116, 133, "OK");
    label(p, 168, 133, "CANCEL");
    return p;
}

Picture timer_panel()
{
    // This one starts from a plain Picture because it wants a single sunken edge, not the raised
    // ridge of panel().
    Picture p(105, 81, kPanel);
    outline(p, 0, 0, 105, 81, kEdgeDark, kEdgeLight);
    well(p, 20, 30, 14, 24);
    well(p, 48, 30, 28, 24);
    // Two dots form the colon, at x 39 to 41 between the minutes well, which ends at x 33, and the
    // seconds well, which begins at x 48.
    p.fill_rect(39, 36, 3, 3, kLabel);
    p.fill_rect(39, 46, 3, 3, kLabel);
    label(p, 8, 62, "MIN   SEC");
    return p;
}

// Only the edges follow `pressed`; the caller must pass a matching face color, as the pressed
// buttons here do with the darker grey(6).
Picture button_face(int w, int h, bool pressed, uint8_t face)
{
    Picture p(w, h, face);
    outline(p, 0, 0, w, h, pressed ? kEdgeDark : kEdgeLight, pressed ? kEdgeLight : kEdgeDark);
    return p;
}

// A triangle pointing up or down on a button.
Picture arrow_button(bool up, bool pressed)
{
    Picture p = button_face(22, 23, pressed, pressed ? grey(6) : grey(11));
    uint8_t ink = pressed ? cube(3, 3, 1) : cube(5, 5, 2);
    // Row 0 is the one-pixel tip and row 7 the base, 15 pixels wide from x 4 to 18. Pointing up,
    // the rows run down from y 7 to 14; pointing down, they run up from y 15 to 8.
    for (int row = 0; row < 8; row++) {
        int half = row;
        int y = up ? 7 + row : 15 - row;
        p.fill_rect(11 - half, y, 2 * half + 1, 1, ink);
    }
    return p;
}

Picture sign_button(int w, bool plus, bool pressed)
{
    Picture p = button_face(w, 12, pressed, pressed ? grey(6) : grey(11));
    uint8_t ink = pressed ? cube(3, 3, 1) : cube(5, 5, 2);
    // The minus bar is shared by both signs and a plus adds the upright. At width 16 the bar
    // covers x 4 to 12 and the upright x 7 and 8.
    p.fill_rect(w / 2 - 4, 5, 9, 2, ink);
    if (plus) {
        p.fill_rect(w / 2 - 1, 2, 2, 8, ink);
    }
    return p;
}

Picture digit_strip()
{
    Picture p(336, 24, grey(1));
    for (int d = 0; d < 10; d++) {
        // Each digit has a cell 14 pixels wide and starts one pixel into it, so 9 begins at x 127.
        // The ten cells take 140 of the 336 pixels and the rest stays background.
        p.text(14 * d + 1, 2, std::string(1, static_cast<char>('0' + d)), 4, cube(5, 4, 0));
    }
    return p;
}

// The examine pointer: an arrow with its tip, the hot spot, at the top left.
Picture arrow_pointer()
{
    Picture p(12, 16, 0);
    for (int y = 0; y < 16; y++) {
        // Rows 0 to 11 widen from 1 to 9 pixels to make the head, then rows 12 and 13 shrink to 2
        // and 1. The first and last pixel of a row are dark, which outlines the light inside.
        int run = y < 12 ? y * 3 / 4 + 1 : 12 - y + 2;
        for (int x = 0; x < run && x < 12; x++) {
            p.fill_rect(x, y, 1, 1, x == 0 || x == run - 1 || y == 15 ? grey(0) : cube(5, 5, 5));
        }
    }
    return p;
}

Picture skill_background()
{
    Picture p = panel(185, 368);
    // The eight wells are 36 pixels apart, from y 48 to y 300, as many as the skill names 102 to
    // 109 in the messages of sample_add_inventory().
    for (int i = 0; i < 8; i++) {
        well(p, 110, 48 + 36 * i, 42, 24);
    }
    return p;
}

// Item pictures for the lists, drawn to read at a glance.
// A blade lying from the lower left to the upper right, its guard and hilt at the lower left.
Picture sword_picture()
{
    Picture p(60, 24, 0);
    // The blade climbs from y 16 to y 3 over 40 steps. Each square overlaps the one before, so its
    // light top row is drawn with it, step by step; drawn in one pass beforehand, the highlight
    // would be covered.
    for (int i = 0; i < 40; i++) {
        p.fill_rect(16 + i, 16 - i * 14 / 40, 3, 3, grey(18));
        p.fill_rect(16 + i, 16 - i * 14 / 40, 3, 1, grey(24));
    }
    p.fill_rect(12, 10, 4, 12, cube(3, 3, 1));
    p.fill_rect(2, 16, 11, 4, cube(2, 1, 0));
    p.fill_rect(0, 16, 3, 4, cube(3, 3, 1));
    return p;
}

Picture pistol_picture()
{
    Picture p(50, 30, 0);
    p.fill_rect(4, 6, 40, 8, grey(12));
    p.fill_rect(4, 6, 40, 2, grey(20));
    p.fill_rect(30, 14, 10, 14, cube(2, 1, 0));
    p.fill_rect(24, 14, 4, 6, grey(12));
    return p;
}

Picture bullets_picture()
{
    Picture p(40, 30, 0);
    p.fill_rect(2, 10, 36, 18, cube(1, 2, 1));
    for (int i = 0; i < 5; i++) {
        p.fill_rect(4 + 7 * i, 2, 4, 8, cube(5, 4, 1));
    }
    return p;
}

Picture vest_picture()
{
    Picture p(44, 40, 0);
    p.fill_rect(4, 4, 36, 34, cube(2, 2, 1));
    // Color 0 cuts the neck opening back out of the body. ground_picture() takes 0 as empty, so
    // the opening gets an outline too.
    p.fill_rect(16, 0, 12, 8, 0);
    p.fill_rect(20, 8, 4, 30, cube(1, 1, 0));
    return p;
}

Picture tonic_picture()
{
    Picture p(20, 36, 0);
    p.fill_rect(7, 0, 6, 8, grey(16));
    p.fill_rect(2, 8, 16, 28, cube(0, 3, 1));
    return p;
}

Picture money_picture()
{
    Picture p(36, 24, 0);
    // Each coin is 12 wide but only 10 further right, so it covers the right edge of the one
    // before. Fill and outline must stay together in the loop for the coins to look stacked.
    for (int i = 0; i < 3; i++) {
        p.fill_rect(2 + 10 * i, 6 + 2 * i, 12, 12, cube(5, 4, 0));
        outline(p, 2 + 10 * i, 6 + 2 * i, 12, 12, cube(3, 2, 0), cube(3, 2, 0));
    }
    return p;
}

Picture flare_picture()
{
    Picture p(14, 40, 0);
    p.fill_rect(4, 10, 6, 30, cube(4, 0, 0));
    p.fill_rect(3, 0, 8, 10, cube(5, 4, 1));
    return p;
}

// The flare before it is struck: the red stick under a dull grey cap.
Picture unlit_flare_picture()
{
    Picture p(14, 40, 0);
    p.fill_rect(4, 10, 6, 30, cube(4, 0, 0));
    p.fill_rect(3, 0, 8, 10, grey(10));
    p.fill_rect(3, 9, 8, 1, grey(4));
    return p;
}

// An item's picture on the ground: its list picture at half size, ringed in the dark outline the map's other
// art wears so that it reads on the grass.
Picture ground_picture(const Picture& list)
{
    // The two extra pixels leave an empty border for the ring: the 60 x 24 sword would give 32 x
    // 14. Halving rounds down, so an odd last row or column would be dropped.
    Picture p(list.width / 2 + 2, list.height / 2 + 2, 0);
    for (int y = 0; y < list.height / 2; y++) {
        for (int x = 0; x < list.width / 2; x++) {
            uint8_t color = 0;
            // Colors are palette indices and cannot be averaged, so the first non-zero pixel of
            // each 2 x 2 block is taken, left to right and then down. Thin lines survive the
            // halving this way, and only a wholly empty block stays empty.
            for (int i = 0; i < 4 && color == 0; i++) {
                color = list.pixels[static_cast<size_t>(2 * y + i / 2) * list.width + 2 * x + i % 2];
            }
            p.pixels[static_cast<size_t>(y + 1) * p.width + x + 1] = color;
        }
    }
    const uint8_t ring = test::look_outline_color();
    // The ring is written to a copy while the tests read `p`. Written in place, ring pixels would
    // count as picture and the outline would spread over the empty area.
    Picture ringed = p;
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width; x++) {
            if (p.pixels[static_cast<size_t>(y) * p.width + x] != 0) {
                continue;
            }
            bool touches = false;
            // The four steps are right, left, down and up. Diagonal neighbours do not count, which
            // keeps the ring one pixel thin at corners.
            for (int d = 0; d < 4; d++) {
                int nx = x + (d == 0) - (d == 1);
                int ny = y + (d == 2) - (d == 3);
                touches = touches || (nx >= 0 && ny >= 0 && nx < p.width && ny < p.height
                    && p.pixels[static_cast<size_t>(ny) * p.width + nx] != 0);
            }
            if (touches) {
                ringed.pixels[static_cast<size_t>(y) * p.width + x] = ring;
            }
        }
    }
    return ringed;
}

// The sword, prototype 1, keeps the world layer's pictures.
constexpr int kSwordPid = 0x0000001;

// The items with pictures of their own, in the order of both art lists after the sword (and, on the ground,
// after the chest).
struct ItemArt {
    // Found by sample_item_fid(), where the first row with a matching pid wins, so each pid should
    // stand here once.
    int pid;
    // File name under "proto/items/"; it decides which prototype receives this row's art
    // identifiers.
    const char* proto;
    // Base name of both pictures: "vest" gives vest.frm on the ground and ivest.frm in the lists.
    const char* name;
    Picture (*draw)();
};
// A row's position is part of its art identifiers: row 0, the pistol, is ground entry 2 and
// inventory entry 1. Moving a row renumbers the items after it, so anything holding these numbers
// must get them from sample_item_fid().
const ItemArt kItemArt[] = {
    {test::WORLD_PISTOL_PID, "pistol.pro", "pistol", pistol_picture},
    {test::WORLD_BULLETS_PID, "bullets.pro", "ammo", bullets_picture},
    {test::WORLD_VEST_PID, "vest.pro", "vest", vest_picture},
    {test::WORLD_TONIC_PID, "tonic.pro", "tonic", tonic_picture},
    {test::WORLD_MONEY_PID, "money.pro", "coins", money_picture},
    {test::WORLD_FLARE_PID, "flare.pro", "flare", flare_picture},
    {test::WORLD_UNLIT_FLARE_PID, "unlit.pro", "unlit", unlit_flare_picture},
};

std::string upper_member(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    // The cast to unsigned char matters because std::toupper is undefined for negative values
    // other than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// Writes the identifier high byte first. The caller must make sure that four bytes exist from `at`
// on.
void put_fid(std::vector<uint8_t>& bytes, size_t at, int fid)
{
    bytes[at] = static_cast<uint8_t>(fid >> 24);
    bytes[at + 1] = static_cast<uint8_t>(fid >> 16);
    bytes[at + 2] = static_cast<uint8_t>(fid >> 8);
    bytes[at + 3] = static_cast<uint8_t>(fid);
}

// Every item lies on the ground and shows in the lists as itself: its own pictures, named by its prototype
// (the art identifier at offset 8, the inventory picture's at 52). The sword and the chest keep the world
// layer's ground art, entries 0 and 1.
void sample_add_item_pictures(SampleSet& set)
{
    // An entry's line position is its art number, so these two names must come first and the loop
    // must append in table order.
    std::string ground = "sword.frm\r\nrock.frm\r\n";
    std::string list = "isword.frm\r\n";
    for (const ItemArt& item : kItemArt) {
        ground += std::string(item.name) + ".frm\r\n";
        list += std::string("i") + item.name + ".frm\r\n";
        set.master.add(upper_member(std::string("art/items/") + item.name + ".frm"), picture_frame(ground_picture(item.draw())));
        set.master.add(upper_member(std::string("art/inven/i") + item.name + ".frm"), frame_of_picture(item.draw()));
    }
    set.master.add("ART\\ITEMS\\ITEMS.LST", ground);
    set.master.add("ART\\INVEN\\INVEN.LST", list);
    set.master.add("ART\\INVEN\\ISWORD.FRM", frame_of_picture(sword_picture()));
    for (const test::WorldFile& file : test::sample_world_files(true)) {
        std::string path = upper_member(file.path);
        // rfind with position 0 tests for the prefix alone. The 56 bytes cover the last field
        // written below, four bytes from offset 52.
        if (path.rfind("PROTO\\ITEMS\\", 0) != 0 || file.bytes.size() < 56) {
            continue;
        }
        std::vector<uint8_t> bytes = file.bytes;
        // The prototype's pid is its first four bytes, high byte first. The first byte is widened
        // to unsigned before the shift, since a value of 128 or more would not fit a signed int.
        int pid = static_cast<int>(static_cast<uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]);
        if (!sample_item_lies_flat(pid)) {
            continue;
        }
        // OR keeps the other flags of this byte. The sword gets only this change, as no row below
        // matches its file.
        bytes[23] |= SAMPLE_ITEM_FLAT;
        for (const ItemArt& item : kItemArt) {
            if (path == upper_member(std::string("proto/items/") + item.proto)) {
                put_fid(bytes, 8, sample_item_fid(item.pid));
                // The low part is the line in INVEN.LST, where isword.frm holds 0, hence the + 1:
                // the vest in row 2 gets 0x7000003.
                put_fid(bytes, 52, 0x7000000 | static_cast<int>(&item - kItemArt + 1));
            }
        }
        // Adding the name again replaces the world layer's member, so this layer has to run after
        // that one. The bytes come fresh from sample_world_files(), so changes made to the same
        // prototype by a layer in between would be lost.
        set.master.add(path, bytes);
    }
}

} // namespace

// The + 2 skips sword.frm and rock.frm at the head of the ground list. The sword itself gives -1,
// like an unknown pid, so callers must test for -1 before using the result.
int sample_item_fid(int pid)
{
    for (const ItemArt& item : kItemArt) {
        if (item.pid == pid) {
            return static_cast<int>(&item - kItemArt) + 2;
        }
    }
    return -1;
}

// The sword is named apart because it has no row in kItemArt, yet it lies flat like the items that
// do.
bool sample_item_lies_flat(int pid)
{
    return pid == kSwordPid || sample_item_fid(pid) != -1;
}

void sample_add_inventory(SampleSet& set)
{
    auto member = [](std::string name) {
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return name;
    };
    // Interface pictures go by number: the number is turned into a path, and the member is stored
    // in LZSS form.
    auto picture = [&](int index, const std::vector<uint8_t>& bytes) {
        set.master.add(member(test::interface_art_path(index)), bytes, test::MemberForm::Lzss);
    };
    picture(48, frame_of_picture(inventory_background()));
    picture(113, frame_of_picture(use_on_background()));
    picture(114, frame_of_picture(loot_background()));
    picture(305, frame_of_picture(move_window()));
    picture(306, frame_of_picture(timer_panel()));
    picture(49, frame_of_picture(arrow_button(true, false)));
    picture(50, frame_of_picture(arrow_button(true, true)));
    picture(51, frame_of_picture(arrow_button(false, false)));
    picture(52, frame_of_picture(arrow_button(false, true)));
    picture(193, frame_of_picture(sign_button(16, true, false)));
    picture(194, frame_of_picture(sign_button(16, true, true)));
    picture(191, frame_of_picture(sign_button(17, false, false)));
    picture(192, frame_of_picture(sign_button(17, false, true)));
    picture(307, frame_of_picture(button_face(94, 33, false, grey(11))));
    picture(308, frame_of_picture(button_face(94, 33, true, grey(6))));
    picture(170, frame_of_picture(digit_strip()));
    // The tip of the arrow is the hot spot, so this is the one picture here that cannot use
    // frame_of_picture().
    picture(286, frame_with_hot(arrow_pointer(), 0, 0));
    picture(121, frame_of_picture(skill_background()));
    // Here the higher number is the raised face and 119 the pressed one, the reverse of 307 and
    // 308.
    picture(120, frame_of_picture(button_face(90, 30, false, grey(11))));
    picture(119, frame_of_picture(button_face(90, 30, true, grey(6))));

    sample_add_item_pictures(set);

    // The first field is the number a message is looked up by. Messages 29 and 32 carry a %d for
    // one integer, which has to survive any rewording.
    std::string inventry = test::message_text({
        {"0", "", "ST"}, {"1", "", "PE"}, {"2", "", "EN"}, {"3", "", "CH"}, {"4", "", "IN"}, {"5", "", "AG"},
        {"6", "", "LK"}, {"7", "", "HP"}, {"8", "", "AC"}, {"9", "", "NORM"}, {"10", "", "LASER"},
        {"11", "", "FIRE"}, {"12", "", "PLASMA"}, {"13", "", "BLAST"}, {"14", "", "NO ITEM"}, {"15", "", "DMG"},
        {"16", "", "RNG"}, {"17", "", "AMMO"}, {"18", "", "NOT WORN"}, {"19", "", "You need 4 action points."},
        {"20", "", "WT"}, {"21", "", "MOVE ITEMS"}, {"22", "", "ALL"}, {"23", "", "SET TIMER"},
        {"24", "", "UNARMED DMG"}, {"25", "", "You cannot take that."}, {"26", "", "You cannot give that."},
        {"27", "", "A deal."}, {"28", "", "No deal."}, {"29", "", "You gain %d experience for stealing."},
        {"31", "", "You cannot carry all of that."}, {"32", "", "There are only %d."},
    });
    set.master.add("TEXT\\ENGLISH\\GAME\\INVENTRY.MSG", inventry);
    std::string devivaru = test::message_text({
        {"100", "", "SKILLS"}, {"101", "", "CANCEL"}, {"102", "", "SNEAK"}, {"103", "", "LOCKPICK"},
        {"104", "", "STEAL"}, {"105", "", "TRAPS"}, {"106", "", "FIRST AID"}, {"107", "", "DOCTOR"},
        {"108", "", "SCIENCE"}, {"109", "", "REPAIR"},
    });
    set.master.add("TEXT\\ENGLISH\\GAME\\DEVIVARU.MSG", devivaru);
}

} // namespace drovane::sample
