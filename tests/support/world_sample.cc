#include "support/world_sample.h"

#include "support/rules_writer.h"

#include <algorithm>

#include "game/world/proto.h"
#include "support/art_writer.h"
#include "support/item_writer.h"
#include "support/interface_art.h"
#include "support/message_writer.h"
#include "support/proto_writer.h"

namespace drovane::test {

namespace {

// A critter standing in six directions, one frame each, its feet on the hot spot.
std::vector<uint8_t> critter_frames(int seed)
{
    FrmSpec spec;
    for (int d = 0; d < 6; d++) {
        spec.stored.push_back({ frame_of(24, 48, seed + d, 0, 0) });
        spec.source[d] = d;
    }
    return frm_bytes(spec);
}

// A walk: eight frames a direction, shifted along the direction so that the eight cross one hex.
std::vector<uint8_t> critter_walk(int seed)
{
    static const int step_x[6] = { 2, 4, 2, -2, -4, -2 };
    static const int step_y[6] = { -1, 0, 1, 1, 0, -1 };
    FrmSpec spec = frm_six_directions(8, 24, 48);
    for (size_t d = 0; d < spec.stored.size(); d++) {
        for (auto& frame : spec.stored[d]) {
            frame.seed += seed;
            frame.x = step_x[d % 6];
            frame.y = step_y[d % 6];
        }
    }
    return frm_bytes(spec);
}

std::vector<uint8_t> flat_frame(int width, int height, int seed)
{
    FrmSpec spec;
    spec.stored = { { frame_of(width, height, seed) } };
    return frm_bytes(spec);
}

// The see-through mask: weights 0 to 128 rising from the edges.
std::vector<uint8_t> mask_frame()
{
    FrameSpec frame = frame_of(64, 64, 1);
    frame.pixels.resize(64 * 64);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
            frame.pixels[y * 64 + x] = static_cast<uint8_t>(std::min(128, edge * 4));
        }
    }
    FrmSpec spec;
    spec.stored = { { frame } };
    return frm_bytes(spec);
}

} // namespace

std::vector<MessageEntry> world_sample_proto_texts()
{
    return {
        // Using scenery, doors and containers.
        { "480", "", "You use the %s, but nothing comes of it." },
        { "485", "", "You open the %s." },
        { "486", "", "You close the %s." },
        { "487", "", "It is locked." },
        // Looking and examining. The health words fill the examining lines; a crippled critter's remark follows
        // both the plain line and the detailed one, so each ends a sentence.
        { "490", "", "You see: %s." },
        { "491", "", "You see a dead %s." },
        { "492", "", "You see the body of a %s." },
        { "493", "", "You see nothing out of the ordinary." },
        { "500", "", "dead" },
        { "501", "", "close to death" },
        { "502", "", "badly hurt" },
        { "503", "", "hurt" },
        { "504", "", "unhurt" },
        { "518", "", "You are %s." },
        { "519", "", "%s is %s." },
        { "520", "", "You are %s." },
        { "521", "", "%s is %s." },
        { "522", "", "He" },
        { "523", "", "She" },
        { "526", "", "It holds %d of %d rounds of %s." },
        { "530", "", " A crippling wound shows, yet the body seems stronger than ever." },
        { "531", "", " A crippling wound shows." },
        { "532", "", " You carry a crippling wound, yet feel stronger than ever." },
        { "533", "", " You carry a crippling wound." },
        { "535", "", "He has %d of %d hit points" },
        { "536", "", "She has %d of %d hit points" },
        { "537", "", "It has %d of %d hit points" },
        { "540", "", "It weighs %d pounds." },
        { "541", "", "It weighs %d pound." },
        { "544", "", " and is in a bad way." },
        { "545", "", "." },
        { "546", "", " and wields the %s." },
        { "547", "", " and wields the %s, with %d of %d rounds of %s." },
        { "550", "", "More hit points than the most there can be." },
        // Using items.
        { "581", "", "You give the %s to %s." },
        { "582", "", "Nothing happens." },
        { "583", "", "It is too late for that." },
        { "584", "", "The dead have no use for it." },
        { "585", "", "That will not bring the dead back." },
        { "586", "", "Save it for the living." },
        { "587", "", "You strike the flare. It burns bright." },
        { "588", "", "That flare is already burning." },
        { "589", "", "You set the timer. Better step back." },
        { "590", "", "That is already set to go off." },
        // What a fight earns: the line and one of its cheers.
        { "621", "", "%s You earn %d experience points." },
        { "622", "", "Well fought!" },
        { "623", "", "Done!" },
        { "624", "", "That settles it." },
        { "625", "", "The fight is over." },
        { "626", "", "Not a scratch on you!" },
        // Dialogue.
        { "650", "", "Go on." },
        { "655", "", "Huh?" },
        { "660", "", "You cannot see that one from here." },
        { "661", "", "That one is too far away to talk to." },
        { "700", "", "You need more action points for that." },
        // Reading books.
        { "800", "", "You spend some hours reading." },
        { "801", "", "You learn nothing new from it." },
        { "802", "", "You understand machines a little better." },
        { "803", "", "You learn a few tricks of mending things." },
        { "804", "", "You learn how to bind a wound better." },
        { "805", "", "You learn to shoot a pistol straighter." },
        { "806", "", "You learn a little more of living off the land." },
        { "900", "", "You use up the doctor's bag." },
        { "901", "", "You use up the first aid kit." },
        { "902", "", "You cannot do that during combat." },
        { "903", "", "This one does not trade." },
        { "904", "", "This one will not answer your questions." },
        { "905", "", "You cannot carry any more." },
    };
}

std::vector<WorldSampleFile> world_sample_files(const std::string& language)
{
    std::vector<WorldSampleFile> files;
    auto master = [&](const std::string& path, const std::vector<uint8_t>& bytes) { files.push_back({ false, path, bytes }); };
    auto critter = [&](const std::string& path, const std::vector<uint8_t>& bytes) { files.push_back({ true, path, bytes }); };

    const char* const art_types[11] = { "items", "critters", "scenery", "walls", "tiles", "misc", "intrface", "inven",
        "heads", "backgrnd", "devivaru" };
    ArtTree tree = default_art_tree();
    tree.lists[1] = { "hmjmps", "hfjmps", "mrat" };
    tree.lists[5].clear();
    for (int i = 0; i < 16; i++)
        tree.lists[5].push_back(i == 12 ? "scrblk.frm" : "misc" + std::to_string(i) + ".frm");
    tree.lists[5].push_back("exitgrid.frm");
    tree.lists[6] = interface_art_list({ "iface.frm", "cursor.frm", "mask.frm" });
    tree.lists[2] = { "tree.frm", "door.frm" };
    for (int type = 0; type < 11; type++) {
        std::string name = art_types[type];
        std::vector<uint8_t> list = bytes_of(art_list_text(tree.lists[type]));
        if (type == 1)
            critter("art\\critters\\critters.lst", list);
        else
            master("art\\" + name + "\\" + name + ".lst", list);
    }

    critter("art\\critters\\hmjmpsaa.frm", critter_frames(10));
    critter("art\\critters\\hmjmpsab.frm", critter_walk(20));
    critter("art\\critters\\hfjmpsaa.frm", critter_frames(40));
    critter("art\\critters\\hfjmpsab.frm", critter_walk(50));
    critter("art\\critters\\mrataa.frm", critter_frames(70));
    // The called-shot picture of art alias 0, which every critter of the list takes.
    critter("art\\critters\\hmjmpsna.frm", flat_frame(170, 225, 90));
    master("art\\tiles\\floor.frm", flat_frame(80, 36, 3));
    master("art\\tiles\\blank.frm", flat_frame(80, 36, 0));
    master("art\\tiles\\grid001.frm", flat_frame(80, 36, 5));
    master("art\\intrface\\mask.frm", mask_frame());
    for (const auto& [name, bytes] : interface_art_files(tree.lists[6]))
        master("art\\intrface\\" + name, bytes);
    master("art\\items\\sword.frm", flat_frame(30, 12, 7));
    master("art\\items\\rock.frm", flat_frame(20, 20, 17));
    master("art\\inven\\isword.frm", flat_frame(60, 24, 8));
    master("art\\scenery\\tree.frm", flat_frame(40, 80, 9));
    // The door swings open over three frames: a door showing a frame past the first is open.
    FrmSpec door_art;
    door_art.stored = { { frame_of(36, 60, 15), frame_of(36, 60, 16), frame_of(36, 60, 17) } };
    master("art\\scenery\\door.frm", frm_bytes(door_art));
    master("art\\walls\\wall.frm", flat_frame(32, 64, 11));
    master("art\\misc\\exitgrid.frm", flat_frame(32, 16, 13));

    // Prototypes: a sword and a container, a rat, a tree and a door, a wall, a floor tile and an exit grid.
    std::vector<std::string> lists[6] = {
        { "sword.pro", "chest.pro", "pistol.pro", "bullets.pro", "vest.pro", "tonic.pro" },
        { "rat.pro", "guard.pro", "trader.pro", "raider.pro" }, { "tree.pro", "door.pro" }, { "wall.pro" }, { "floor.pro" }, {},
    };
    // Money has a number of its own: the lines up to it name no file.
    lists[0].resize(WORLD_MONEY_PID - 1, "reserved.pro");
    lists[0].push_back("money.pro");
    lists[0].resize(WORLD_UNLIT_FLARE_PID - 1, "reserved.pro");
    lists[0].push_back("unlit.pro");
    lists[0].resize(WORLD_FLARE_PID - 1, "reserved.pro");
    lists[0].push_back("flare.pro");
    for (int i = 1; i <= 16; i++)
        lists[5].push_back("misc" + std::to_string(i) + ".pro");
    for (int type = 0; type < 6; type++) {
        std::string folder = proto_folders[type];
        master("proto\\" + folder + "\\" + folder + ".lst", bytes_of(proto_list_text(lists[type])));
    }
    // A one-handed blade swung at arm's length, held with the first weapon code.
    WeaponSpec sword_spec;
    sword_spec.anim_code = WORLD_SWORD_WEAPON_CODE;
    sword_spec.min_damage = 3;
    sword_spec.max_damage = 8;
    sword_spec.ap = { 3, 4 };
    sword_spec.primary = 3;   // swing
    sword_spec.secondary = 4; // thrust
    ProtoFile sword = weapon_proto(0x0000001, sword_spec);
    sword.message_id = 100;
    sword.fid = 0x0000000;
    sword.inventory_fid = 0x7000000;
    sword.weight = 2;
    sword.cost = 3;
    master("proto\\items\\sword.pro", proto_bytes(sword));
    ProtoFile chest = item_proto(0x0000002, 1);
    chest.message_id = 200;
    chest.fid = 0x0000001;
    chest.ext_flags = 0x800;
    master("proto\\items\\chest.pro", proto_bytes(chest));
    // A pistol with its bullets, a vest, a tonic and money (see world_sample.h).
    WeaponSpec pistol_spec;
    pistol_spec.anim_code = 5;
    pistol_spec.min_damage = 4;
    pistol_spec.max_damage = 10;
    pistol_spec.range = { 15, 15 };
    pistol_spec.ap = { 5, 5 };
    pistol_spec.caliber = 1;
    pistol_spec.ammo_pid = WORLD_BULLETS_PID;
    pistol_spec.magazine = 12;
    pistol_spec.primary = 6;
    ProtoFile pistol = weapon_proto(WORLD_PISTOL_PID, pistol_spec);
    pistol.message_id = 300;
    pistol.weight = 3;
    pistol.cost = 250;
    pistol.inventory_fid = -1;
    master("proto\\items\\pistol.pro", proto_bytes(pistol));
    ProtoFile bullets = ammo_proto(WORLD_BULLETS_PID, 1, 20);
    bullets.message_id = 400;
    bullets.cost = 40;
    bullets.inventory_fid = -1;
    master("proto\\items\\bullets.pro", proto_bytes(bullets));
    ArmourSpec vest_spec;
    vest_spec.ac = 8;
    vest_spec.dr = { 20, 10, 15, 20, 10, 10, 20 };
    vest_spec.dt = { 2, 0, 1, 2, 0, 0, 2 };
    ProtoFile vest = armour_proto(WORLD_VEST_PID, vest_spec);
    vest.message_id = 500;
    vest.size = 5;
    vest.weight = 8;
    vest.cost = 300;
    vest.inventory_fid = -1;
    master("proto\\items\\vest.pro", proto_bytes(vest));
    DrugSpec tonic_spec;
    // The current hit points (statistic 35): a swallow heals a scratch, for good.
    tonic_spec.stats = { 35, -1, -1 };
    tonic_spec.amounts = { WORLD_TONIC_HEALS, 0, 0 };
    ProtoFile tonic = drug_proto(WORLD_TONIC_PID, tonic_spec);
    tonic.message_id = 600;
    tonic.cost = 25;
    tonic.inventory_fid = -1;
    master("proto\\items\\tonic.pro", proto_bytes(tonic));
    ProtoFile money = plain_item_proto(WORLD_MONEY_PID, 5, 0, 0, 1);
    money.message_id = 4100;
    money.inventory_fid = -1;
    master("proto\\items\\money.pro", proto_bytes(money));
    // The same flare before and after it is struck: only the lit one gives light.
    ProtoFile unlit = plain_item_proto(WORLD_UNLIT_FLARE_PID, 5, 1, 1, 5);
    unlit.message_id = 7900;
    // Offered for use in the inventory's menu and on the bar's item button, where a player strikes it.
    unlit.ext_flags |= PROTO_EXT_CAN_USE;
    unlit.inventory_fid = -1;
    master("proto\\items\\unlit.pro", proto_bytes(unlit));
    ProtoFile flare = plain_item_proto(WORLD_FLARE_PID, 5, 1, 1, 5);
    flare.message_id = 20500;
    // Still offered for use once lit, as any item in a hand shows its action on the bar's button; used, it does
    // nothing more.
    flare.ext_flags |= PROTO_EXT_CAN_USE;
    flare.inventory_fid = -1;
    flare.light_distance = 8;
    flare.light_intensity = 0x8000;
    master("proto\\items\\flare.pro", proto_bytes(flare));
    ProtoFile rat;
    rat.pid = 0x1000001;
    rat.message_id = 100;
    rat.fid = 0x1000002;
    rat.ai_packet = 1;
    rat.team = 2;
    master("proto\\critters\\rat.pro", proto_bytes(rat));
    // Two critters with chosen statistics and skills; the guard wears a bundle of perk 62 (+3 strength,
    // +30 radiation resistance) in its bonuses.
    ProtoFile guard = critter_proto(rules_guard_numbers());
    guard.pid = 0x1000002;
    guard.message_id = 200;
    guard.fid = 0x1000002;
    guard.critter_block[1 + 35 + 0] = 3;
    guard.critter_block[1 + 35 + 31] = 30;
    master("proto\\critters\\guard.pro", proto_bytes(guard));
    ProtoFile trader = critter_proto(rules_trader_numbers());
    trader.pid = 0x1000003;
    trader.message_id = 300;
    trader.fid = 0x1000002;
    master("proto\\critters\\trader.pro", proto_bytes(trader));
    // A raider (0x1000004), hostile on the sample map: quick and a fair brawler.
    ProtoFile raider = critter_proto(rules_raider_numbers());
    raider.message_id = 400;
    raider.fid = 0x1000001;
    raider.team = 1;
    // Her kill is worth enough experience to take a new character to level 3, where a perk is owed.
    raider.critter_block[1 + 35 + 35 + 18 + 1] = WORLD_RAIDER_EXPERIENCE;
    master("proto\\critters\\raider.pro", proto_bytes(raider));
    ProtoFile tree_proto;
    tree_proto.pid = 0x2000001;
    tree_proto.message_id = 100;
    tree_proto.fid = 0x2000000;
    tree_proto.scenery_type = 5;
    tree_proto.scenery_data = { 0 };
    master("proto\\scenery\\tree.pro", proto_bytes(tree_proto));
    // A door (scenery subtype 0): its data is the door flags and the key code.
    ProtoFile door;
    door.pid = 0x2000002;
    door.message_id = 200;
    door.fid = 0x2000001;
    door.scenery_type = 0;
    door.scenery_data = { 0, 0 };
    // A door is used (opened) by a click on it.
    door.ext_flags = 0x800;
    master("proto\\scenery\\door.pro", proto_bytes(door));
    ProtoFile wall;
    wall.pid = 0x3000001;
    wall.message_id = 100;
    wall.fid = 0x3000000;
    master("proto\\walls\\wall.pro", proto_bytes(wall));
    ProtoFile floor;
    floor.pid = 0x4000001;
    floor.message_id = 100;
    floor.fid = 0x4000000;
    master("proto\\tiles\\floor.pro", proto_bytes(floor));
    ProtoFile grid;
    grid.pid = 0x5000010;
    grid.message_id = 100;
    grid.fid = 0x5000010;
    master("proto\\misc\\misc16.pro", proto_bytes(grid));

    const std::vector<std::pair<int, std::string>> type_texts[6] = {
        { { 100, "Sword" }, { 101, "A plain blade." }, { 200, "Chest" }, { 201, "A wooden chest." }, { 300, "Pistol" },
            { 301, "A small pistol." }, { 400, "Bullets" }, { 401, "A box of bullets." }, { 500, "Vest" },
            { 501, "A padded vest." }, { 600, "Tonic" }, { 601, "A bitter tonic. A swallow heals a scratch." }, { 4100, "Money" }, { 4101, "Coins." },
            { 7900, "Flare" }, { 7901, "A road flare, not yet lit. Used, it is struck and burns for two hours." },
            { 20500, "Flare" }, { 20501, "A burning flare." } },
        { { 100, "Rat" }, { 101, "A big rat." }, { 200, "Guard" }, { 201, "A watchful guard." }, { 300, "Trader" },
            { 301, "A sharp trader." }, { 400, "Raider" }, { 401, "A hostile raider." } },
        { { 100, "Tree" }, { 101, "A dry tree." }, { 200, "Door" }, { 201, "A plank door." } },
        { { 100, "Wall" }, { 101, "A stone wall." } },
        { { 100, "Floor" }, { 101, "Bare ground." } },
        { { 100, "Exit grid" }, { 101, "The way out." } },
    };
    std::string text_dir = "text\\" + language + "\\game\\";
    master(text_dir + "intrface.msg", bytes_of(interface_message_text()));
    // The names of the fifteen kinds of critter the player's kills are counted by, and what each is.
    const char* const kill_types[15][2] = {
        { "Men", "Grown men of every sort." },
        { "Women", "Grown women of every sort." },
        { "Young", "Those who had not yet grown up." },
        { "Brutes", "Hulking fighters, bigger than any man." },
        { "Wretches", "Folk worn down by sickness to skin and bone." },
        { "Grazers", "Slow beasts of the pasture." },
        { "Stalkers", "Hunters that wait in the long grass." },
        { "Vermin", "Small biters of the cellars and the fields." },
        { "Fliers", "Winged things that strike from above." },
        { "Crawlers", "Many-legged things of the dark." },
        { "Machines", "Things built, not born." },
        { "Hounds", "Dogs, tame or wild." },
        { "Pests", "Small swarming things." },
        { "Horrors", "The worst the wilds have to offer." },
        { "Weeds", "Plants that bite back." },
    };
    // The general prototype texts: what a missing name or description reads as, and the names of the eight
    // materials, seven kinds of item, six kinds of scenery, seven kinds of damage, fourteen calibers, two races
    // and three bodies.
    const std::pair<int, std::vector<const char*>> general[] = {
        { 10, { "nothing" } },
        { 100, { "Glass", "Metal", "Plastic", "Wood", "Dirt", "Stone", "Cement", "Leather" } },
        { 150, { "Armour", "Container", "Drug", "Weapon", "Ammunition", "Gear", "Key" } },
        { 200, { "Door", "Stairs", "Elevator", "Ladder down", "Ladder up", "Scenery" } },
        { 250, { "Normal", "Laser", "Fire", "Plasma", "Electric", "Pulse", "Blast" } },
        { 300, { "None", "Pistol rounds", "Heavy pistol rounds", "Rifle rounds", "Long rifle rounds", "Shotgun shells",
                   "Rockets", "Fuel", "Small cells", "Large cells", "Darts", "Arrows", "Bolts", "Slugs" } },
        { 350, { "Human", "Beast" } },
        { 400, { "Two legs", "Four legs", "Machine" } },
    };
    std::vector<MessageEntry> general_list;
    for (const auto& [first, names] : general) {
        for (size_t i = 0; i < names.size(); i++)
            general_list.push_back({ std::to_string(first + static_cast<int>(i)), "", names[i] });
    }
    std::string general_entries = message_text(general_list);
    std::vector<MessageEntry> kill_entries;
    for (int type = 0; type < 15; type++) {
        kill_entries.push_back({ std::to_string(450 + type), "", kill_types[type][0] });
        kill_entries.push_back({ std::to_string(465 + type), "", kill_types[type][1] });
    }
    master(text_dir + "proto.msg", bytes_of(general_entries + message_text(world_sample_proto_texts())
        + message_text(kill_entries)));
    for (int type = 0; type < 6; type++)
        master(text_dir + proto_message_name(type), bytes_of(proto_type_message_text(type_texts[type])));
    for (const auto& [name, text] : rules_message_files())
        master(text_dir + name, bytes_of(text));
    return files;
}

} // namespace drovane::test
