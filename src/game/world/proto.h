// Prototypes: what all objects of one PID share, read from prototype files through per-type list files,
// kept in a per-type cache; names, interface tests, new objects' update blocks and the player's reset.
// Up the layers: a critter prototype holds the rules' critter record.
#pragma once

#include "game/rules/critter.h"
#include "game/base/message.h"

namespace drovane {

struct Object;

// The player's built-in prototype, never read from a file.
constexpr int PROTO_PLAYER_PID = 0x1000000;

inline int pid_type(int pid) { return (pid >> 24) & 0xFF; }

enum ItemType {
    ITEM_TYPE_ARMOR = 0,
    ITEM_TYPE_CONTAINER = 1,
    ITEM_TYPE_DRUG = 2,
    ITEM_TYPE_WEAPON = 3,
    ITEM_TYPE_AMMO = 4,
    ITEM_TYPE_MISC = 5,
    ITEM_TYPE_KEY = 6,
};

// Extended flag bits read here.
enum : int {
    PROTO_EXT_CAN_USE = 0x800,
    PROTO_EXT_CAN_USE_ON = 0x1000,
    PROTO_EXT_CAN_TALK = 0x4000,
    PROTO_EXT_CAN_PICKUP = 0x8000,
};

struct ArmorProtoData {
    int armorClass;
    int damageResistance[7];
    int damageThreshold[7];
    int perk;
    int maleFid;
    int femaleFid;
};

struct ContainerProtoData {
    int maxSize;
    int openFlags;
};

struct DrugProtoData {
    int stat[3];
    int amount[3];
    int duration1;
    int amount1[3];
    int duration2;
    int amount2[3];
    int addictionChance;
    int withdrawalEffect;
    int withdrawalOnset;
};

struct WeaponProtoData {
    int animationCode;
    int minDamage;
    int maxDamage;
    int damageType;
    int maxRange[2];
    int projectilePid;
    int minStrength;
    int actionPointCost[2];
    int criticalFailureType;
    int perk;
    int rounds;
    int caliber;
    int ammoTypePid;
    int ammoCapacity;
    unsigned char soundId;
};

struct AmmoProtoData {
    int caliber;
    int quantity;
    int armorClassModifier;
    int damageResistanceModifier;
    int damageMultiplier;
    int damageDivisor;
};

struct MiscItemProtoData {
    int powerTypePid;
    int powerType;
    int charges;
};

struct KeyProtoData {
    int keyCode;
};

// Words of item subtype data on disk, by item type.
constexpr int ITEM_SUBTYPE_WORDS[7] = { 18, 2, 17, 16, 6, 3, 1 };

struct ItemProtoData {
    int type;
    union {
        ArmorProtoData armor;
        ContainerProtoData container;
        DrugProtoData drug;
        WeaponProtoData weapon;
        AmmoProtoData ammo;
        MiscItemProtoData misc;
        KeyProtoData key;
        int words[18];
    };
    int material;
    int size;
    int weight;
    int cost;
    int inventoryFid;
    unsigned char soundId;
};

struct SceneryProtoData {
    int type;
    int data[2];
    int material;
    int field_34; // no file fills it
    unsigned char soundId;
};

struct WallProtoData {
    int material;
};

struct TileProtoData {
    int field_0;
    int field_4;
    int sid;
    int field_C;
};

struct MiscProtoData {
    int lightDistance;
    int lightIntensity;
    int flags;
    int extendedFlags;
};

struct ItemProto {
    int pid;
    int messageId;
    int fid;
    int lightDistance;
    int lightIntensity;
    int flags;
    int extendedFlags;
    int sid;
    ItemProtoData data;
};

struct CritterProto {
    int pid;
    int messageId;
    int fid;
    int lightDistance;
    int lightIntensity;
    int flags;
    int extendedFlags;
    int sid;
    CritterProtoData data;
    int headFid;
    int aiPacket;
    int team;
};

struct SceneryProto {
    int pid;
    int messageId;
    int fid;
    int lightDistance;
    int lightIntensity;
    int flags;
    int extendedFlags;
    int sid;
    SceneryProtoData data;
};

struct WallProto {
    int pid;
    int messageId;
    int fid;
    int lightDistance;
    int lightIntensity;
    int flags;
    int extendedFlags;
    int sid;
    WallProtoData data;
};

struct TileProto {
    int pid;
    int messageId;
    int fid;
    TileProtoData data;
};

struct MiscProto {
    int pid;
    int messageId;
    int fid;
    MiscProtoData data;
};

struct ProtoHeader {
    int pid;
    int messageId;
    int fid;
};

// A prototype record; only the member of its PID's type is valid (its file holds proto_size(type) bytes).
union Proto {
    ProtoHeader header;
    ItemProto item;
    CritterProto critter;
    SceneryProto scenery;
    WallProto wall;
    TileProto tile;
    MiscProto misc;
};

static_assert(sizeof(ItemProto) == 132);
static_assert(sizeof(CritterProto) == 412);
static_assert(sizeof(SceneryProto) == 56);
static_assert(sizeof(WallProto) == 36);
static_assert(sizeof(TileProto) == 28);
static_assert(sizeof(MiscProto) == 28);

constexpr int PROTO_LIST_EXTENT_SIZE = 16;

struct ProtoListExtent {
    Proto* proto[PROTO_LIST_EXTENT_SIZE];
    int length;
    ProtoListExtent* next;
};

struct ProtoList {
    ProtoListExtent* head;
    ProtoListExtent* tail;
    int length; // extents
    int max_entries_num; // next free id
};

// One word: an integer or a text, as proto_data_member says.
union ProtoDataMemberValue {
    int integerValue;
    char* stringValue;
};

enum {
    PROTO_DATA_MEMBER_TYPE_INT = 1,
    PROTO_DATA_MEMBER_TYPE_STRING = 2,
};

extern ProtoList protolists[11];
extern CritterProto pc_proto;
extern MessageList proto_msg_files[6];
extern MessageList proto_main_msg_file;
extern char* proto_none_str;
extern char* item_pro_material[8];
extern char* item_pro_type[7];
extern char* scenery_pro_type[6];
extern char* damage_code_strs[7];
extern char* cal_type_strs[14];
extern char* race_type_strs[2];
extern char* body_type_strs[3];
// Point at the first statistic name and the first perk name of their lists.
extern char** critter_stats_list;
extern char** perk_code_strs;

int proto_init();
int proto_reset();
void proto_exit();
int proto_ptr(int pid, Proto** out);
int proto_load_pid(int pid, Proto** out);
int proto_save_pid(int pid);
// Copies the file name of the PID's line of its list file; dst holds at least 260 bytes.
int proto_list_str(int pid, char* dst);
void proto_make_path(char* dst, int pid);
int proto_size(int type);
int proto_header_load();
int proto_max_id(int type);
int proto_undo_new_id(int type);
int proto_find_free_subnode(int type, Proto** out);
void proto_remove_all();
char* proto_name(int pid);
// Message num of the prototype message file "proto.msg"; null when it has none.
char* proto_main_message(int num);
char* proto_description(int pid);
int proto_action_can_look_at(int pid);
int proto_action_can_talk_to(int pid);
int proto_action_can_use(int pid);
int proto_action_can_use_on(int pid);
int proto_action_can_pickup(int pid);
int proto_critter_init(Proto* proto, int pid);
int clear_pupdate_data(Object* obj);
int proto_update_init(Object* obj);
int proto_update_gen(Object* obj);
// Makes the player the character of a ".gcd" file: 0, or -1 when the file cannot be read or holds no
// character, the player then left as a reset one.
int proto_dude_init(const char* path);
int proto_dude_update_gender();
int ResetPlayer();
int proto_data_member(int pid, int member, ProtoDataMemberValue* value);

// Test seam: while set, proto_ptr answers every PID from the lookup alone (null for none) and objects can
// be set up from those records without the prototype files; null restores the files.
using ProtoLookupFunc = Proto* (*)(int pid);
void proto_set_lookup_hook(ProtoLookupFunc func);

} // namespace drovane
