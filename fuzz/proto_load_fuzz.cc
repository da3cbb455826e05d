// Prototype files: the first byte picks the type (its value mod 6), the rest is the file of that type's PID 1.
//
// The target reads the file on its own: the record its type lays out, big-endian words and single bytes in file
// order, and what the load must refuse: a file shorter than the record, a pid other than the one asked for, an
// item type outside the seven kinds, a weapon whose attack types (the low two nibbles of its extended flags)
// reach 9. Bytes past the record are never read. The load must refuse exactly those files and cache nothing
// then; otherwise its record holds every value this reading finds and zero past them, the member queries, the
// name and description, the interface tests and a new object's update words follow from those values, and the
// file written back is the input's record byte for byte: the load sets no field of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/world/object.h"
#include "game/world/proto.h"
#include "support/proto_fuzz_world.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

const test::ScratchDir* dir = nullptr;

constexpr int kItem = 0;
constexpr int kCritter = 1;
constexpr int kScenery = 2;
constexpr int kWall = 3;
constexpr int kTile = 4;
constexpr int kMisc = 5;
// Item kinds, and the words of each kind's own data.
constexpr int kContainer = 1;
constexpr int kDrug = 2;
constexpr int kWeapon = 3;
constexpr int kAmmo = 4;
constexpr int kMiscItem = 5;
constexpr int kKey = 6;
constexpr int kItemWords[7] = {18, 2, 17, 16, 6, 3, 1};
constexpr int kAttackTypes = 9;
// A critter's data block: flags, 35 base and 35 bonus statistics, 18 skills, body type, experience, kill type.
constexpr int kStats = 35;
constexpr int kSkills = 18;
// Extended flags the interface tests read.
constexpr int kCanUse = 0x800;
constexpr int kCanUseOn = 0x1000;
constexpr int kCanTalk = 0x4000;
constexpr int kCanPickUp = 0x8000;
// The world's message files: 100 is a name, 101 a description, "proto.msg" 10 what a missing one reads as.
constexpr int kNameNum = 100;
constexpr int kDescriptionNum = 101;

static_assert(sizeof(CritterProtoData::baseStats) == kStats * sizeof(int));
static_assert(sizeof(CritterProtoData::skills) == kSkills * sizeof(int));

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "proto_load_fuzz: %s\n", what);
    std::abort();
}

// Big-endian words and bytes in file order; a read past the end leaves its value alone and marks the file short.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    void word(int* out)
    {
        if (size_ - at_ < 4) {
            short_ = true;
            at_ = size_;
            return;
        }
        const uint8_t* p = data_ + at_;
        *out = static_cast<int>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
            | static_cast<uint32_t>(p[2]) << 8 | p[3]);
        at_ += 4;
    }
    void words(int* out, int count)
    {
        for (int i = 0; i < count; i++) {
            word(out + i);
        }
    }
    void byte(unsigned char* out)
    {
        if (at_ >= size_) {
            short_ = true;
            return;
        }
        *out = data_[at_++];
    }
    bool whole() const { return !short_; }
    size_t used() const { return at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool short_ = false;
};

struct Reading {
    bool ok = false;
    size_t length = 0; // the record's bytes in the file
    Proto record;      // as read, zero past it
    int ext = 0;       // the seventh word: extended flags, or a tile's or misc record's last word
    int itemType = 0;
    std::vector<int> own; // an item's or scenery's own data words
};

// The five words after the header that items, critters, scenery and walls share.
void read_common(Cursor& in, int* lightDistance, int* lightIntensity, int* flags, int* ext, int* sid)
{
    in.word(lightDistance);
    in.word(lightIntensity);
    in.word(flags);
    in.word(ext);
    in.word(sid);
}

Reading read_proto(int type, const uint8_t* data, size_t size)
{
    Reading r;
    std::memset(&r.record, 0, sizeof(r.record));
    Proto& p = r.record;
    Cursor in(data, size);
    int pid = 0;
    int messageId = 0;
    int fid = 0;
    in.word(&pid);
    in.word(&messageId);
    in.word(&fid);
    bool kindOk = true;
    switch (type) {
    case kItem: {
        ItemProto& item = p.item;
        read_common(in, &item.lightDistance, &item.lightIntensity, &item.flags, &item.extendedFlags, &item.sid);
        in.word(&item.data.type);
        in.word(&item.data.material);
        in.word(&item.data.size);
        in.word(&item.data.weight);
        in.word(&item.data.cost);
        in.word(&item.data.inventoryFid);
        in.byte(&item.data.soundId);
        r.itemType = item.data.type;
        kindOk = r.itemType >= 0 && r.itemType < 7;
        if (kindOk) {
            r.own.assign(kItemWords[r.itemType], 0);
            in.words(r.own.data(), kItemWords[r.itemType]);
            std::copy(r.own.begin(), r.own.end(), item.data.words);
        }
        if (kindOk && r.itemType == kWeapon) {
            in.byte(&item.data.weapon.soundId);
            kindOk = (item.extendedFlags & 0xF) < kAttackTypes && (item.extendedFlags >> 4 & 0xF) < kAttackTypes;
        }
        r.ext = item.extendedFlags;
        break;
    }
    case kCritter: {
        CritterProto& c = p.critter;
        read_common(in, &c.lightDistance, &c.lightIntensity, &c.flags, &c.extendedFlags, &c.sid);
        in.word(&c.headFid);
        in.word(&c.aiPacket);
        in.word(&c.team);
        in.word(&c.data.flags);
        in.words(c.data.baseStats, kStats);
        in.words(c.data.bonusStats, kStats);
        in.words(c.data.skills, kSkills);
        in.word(&c.data.bodyType);
        in.word(&c.data.experience);
        in.word(&c.data.killType);
        r.ext = c.extendedFlags;
        break;
    }
    case kScenery: {
        SceneryProto& s = p.scenery;
        read_common(in, &s.lightDistance, &s.lightIntensity, &s.flags, &s.extendedFlags, &s.sid);
        in.word(&s.data.type);
        in.word(&s.data.material);
        in.byte(&s.data.soundId);
        // Doors, stairs and elevators two words; ladders up and down and generic scenery one; other kinds none.
        int words = s.data.type >= 0 && s.data.type <= 2 ? 2 : (s.data.type >= 3 && s.data.type <= 5 ? 1 : 0);
        r.own.assign(words, 0);
        in.words(r.own.data(), words);
        std::copy(r.own.begin(), r.own.end(), s.data.data);
        r.ext = s.extendedFlags;
        break;
    }
    case kWall:
        read_common(in, &p.wall.lightDistance, &p.wall.lightIntensity, &p.wall.flags, &p.wall.extendedFlags,
            &p.wall.sid);
        in.word(&p.wall.data.material);
        r.ext = p.wall.extendedFlags;
        break;
    case kTile:
        in.word(&p.tile.data.field_0);
        in.word(&p.tile.data.field_4);
        in.word(&p.tile.data.sid);
        in.word(&p.tile.data.field_C);
        r.ext = p.tile.data.field_C;
        break;
    case kMisc:
        in.word(&p.misc.data.lightDistance);
        in.word(&p.misc.data.lightIntensity);
        in.word(&p.misc.data.flags);
        in.word(&p.misc.data.extendedFlags);
        r.ext = p.misc.data.extendedFlags;
        break;
    }
    p.header.pid = pid;
    p.header.messageId = messageId;
    p.header.fid = fid;
    r.length = in.used();
    r.ok = in.whole() && pid == (type << 24 | 1) && kindOk;
    return r;
}

void check_record(const Reading& want, const Proto* got)
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(got);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&want.record);
    for (size_t i = 0; i < sizeof(Proto); i++) {
        if (a[i] != b[i]) {
            std::fprintf(stderr, "proto_load_fuzz: record byte %zu is %d, read here %d\n", i, a[i], b[i]);
            fail("the record");
        }
    }
}

// The type file's text for a message number, or the main file's "none".
std::string message_text(long long num)
{
    if (num == kNameNum) {
        return "name";
    }
    if (num == kDescriptionNum) {
        return "description";
    }
    return proto_none_str;
}

void check_texts(const Reading& want, int pid)
{
    int num = want.record.header.messageId;
    std::string name = num == -1 ? proto_none_str : message_text(num);
    std::string description = num == -1 ? proto_none_str : message_text(static_cast<long long>(num) + 1);
    if (name != proto_name(pid) || description != proto_description(pid)) {
        fail("name or description");
    }
}

// The member's integer for the type, or false when the query answers nothing for it.
bool member_value(const Reading& want, int type, int member, int* value)
{
    const Proto& p = want.record;
    if (type == kTile) {
        return false;
    }
    if (member == 0 || member == 3) {
        *value = member == 0 ? p.header.pid : p.header.fid;
        return true;
    }
    if (type == kMisc) {
        const int words[4] = {p.misc.data.lightDistance, p.misc.data.lightIntensity, p.misc.data.flags,
            p.misc.data.extendedFlags};
        if (member >= 4 && member <= 7) {
            *value = words[member - 4];
            return true;
        }
        return false;
    }
    // Items, critters, scenery and walls keep the five shared words in the same places.
    const ItemProto& common = p.item;
    const int shared[5] = {common.lightDistance, common.lightIntensity, common.flags, common.extendedFlags, common.sid};
    if (member >= 4 && member <= 8) {
        *value = shared[member - 4];
        return true;
    }
    switch (type) {
    case kItem: {
        const ItemProtoData& d = p.item.data;
        const int words[] = {d.type, 0, d.material, d.size, d.weight, d.cost, d.inventoryFid};
        if (member >= 9 && member <= 15 && member != 10) {
            *value = words[member - 9];
            return true;
        }
        return false;
    }
    case kCritter:
        *value = p.critter.headFid;
        return member == 10;
    case kScenery:
        *value = member == 9 ? p.scenery.data.type : p.scenery.data.material;
        return member == 9 || member == 11;
    case kWall:
        *value = p.wall.data.material;
        return member == 9;
    }
    return false;
}

void check_members(const Reading& want, int type, int pid)
{
    constexpr int kUntouched = 0x5EED;
    for (int member = 0; member < 18; member++) {
        ProtoDataMemberValue value;
        value.integerValue = kUntouched;
        int kind = proto_data_member(pid, member, &value);
        if (type != kTile && (member == 1 || member == 2)) {
            const char* text = member == 1 ? proto_name(pid) : proto_description(pid);
            if (kind != PROTO_DATA_MEMBER_TYPE_STRING || value.stringValue == nullptr
                || std::strcmp(value.stringValue, text) != 0) {
                fail("a text member");
            }
            continue;
        }
        int wanted = kUntouched;
        if (!member_value(want, type, member, &wanted)) {
            wanted = kUntouched;
        }
        if (kind != PROTO_DATA_MEMBER_TYPE_INT || value.integerValue != wanted) {
            std::fprintf(stderr, "proto_load_fuzz: member %d gives %d (kind %d), read here %d\n", member,
                value.integerValue, kind, wanted);
            fail("a member");
        }
    }
}

void check_interface(const Reading& want, int type, int pid)
{
    bool item = type == kItem;
    int talk = type == kCritter || (want.ext & kCanTalk) != 0;
    int use = (want.ext & kCanUse) != 0 || (item && want.itemType == kContainer);
    int useOn = (want.ext & kCanUseOn) != 0 || (item && want.itemType == kDrug);
    int pickUp = item && (want.itemType != kContainer || (want.ext & kCanPickUp) != 0);
    if (proto_action_can_talk_to(pid) != talk || proto_action_can_use(pid) != use
        || proto_action_can_use_on(pid) != useOn || proto_action_can_pickup(pid) != pickUp) {
        fail("an interface test");
    }
}

// A new object takes its update words from the record's own data: a weapon its ammunition capacity (word 15)
// and type (word 14), ammunition its quantity (word 1), a misc item its charges (word 2), a key its code (word
// 0), scenery its data words as its kind has them; a critter its AI packet and team. The rest stays zero.
void check_new_object(const Reading& want, int type, int pid)
{
    Object obj;
    std::memset(&obj, 0, sizeof(obj));
    obj.pid = pid;
    obj.data.flags = -1;
    if (proto_update_init(&obj) != 0) {
        fail("a new object's words");
    }
    if (type == kCritter) {
        if (obj.data.critter.combat.aiPacket != want.record.critter.aiPacket
            || obj.data.critter.combat.team != want.record.critter.team) {
            fail("a new critter's AI packet or team");
        }
        return;
    }
    ProtoUpdateData data;
    std::memset(&data, 0, sizeof(data));
    if (type == kItem) {
        switch (want.itemType) {
        case kWeapon:
            data.weapon.ammoQuantity = want.own[15];
            data.weapon.ammoTypePid = want.own[14];
            break;
        case kAmmo:
            data.ammo.quantity = want.own[1];
            break;
        case kMiscItem:
            data.misc.quantity = want.own[2];
            break;
        case kKey:
            data.key.quantity = want.own[0];
            break;
        }
    } else if (type == kScenery) {
        int sceneryType = want.record.scenery.data.type;
        // A stairway (1) and an elevator (2) take both words, a door (0) and the ladders (3, 4) the first.
        if (sceneryType >= 0 && sceneryType <= 4) {
            data.scenery.data[0] = want.own[0];
        }
        if (sceneryType == 1 || sceneryType == 2) {
            data.scenery.data[1] = want.own[1];
        }
    }
    if (std::memcmp(&obj.data, &data, sizeof(data)) != 0) {
        fail("a new object's words");
    }
}

// Written back through the save helper, the file is the record's bytes of the input.
void check_written(const Reading& want, int type, int pid, const uint8_t* file)
{
    if (proto_save_pid(pid) != 0) {
        fail("the record is not written back");
    }
    std::string folder = test::PROTO_FOLDERS[type];
    std::vector<uint8_t> written = test::read_file(dir->join("proto/" + folder + "/in.pro"));
    if (written != std::vector<uint8_t>(file, file + want.length)) {
        fail("the record written back");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = &test::proto_fuzz_world_open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    int type = data[0] % 6;
    const uint8_t* file = data + 1;
    size_t length = size - 1;
    const Reading want = read_proto(type, file, length);

    std::string folder = test::PROTO_FOLDERS[type];
    test::write_file(dir->join("proto/" + folder + "/in.pro"), std::vector<uint8_t>(file, file + length));
    proto_remove_all();
    int pid = type << 24 | 1;
    Proto* proto = nullptr;
    int rc = proto_ptr(pid, &proto);
    if ((rc == 0) != want.ok) {
        fail(want.ok ? "a good file refused" : "a file the reader must refuse taken");
    }
    if (rc != 0) {
        if (proto != nullptr || protolists[type].head != nullptr) {
            fail("a refused record kept");
        }
        return 0;
    }
    if (proto == nullptr) {
        fail("no record");
    }
    check_record(want, proto);
    // Before a new critter's derived statistics are worked out into the record.
    check_written(want, type, pid, file);
    Proto* again = nullptr;
    if (proto_ptr(pid, &again) != 0 || again != proto) {
        fail("the record is not cached");
    }
    check_texts(want, pid);
    check_members(want, type, pid);
    check_interface(want, type, pid);
    check_new_object(want, type, pid);
    return 0;
}
