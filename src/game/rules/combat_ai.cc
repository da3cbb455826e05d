// AI packets from "data\ai.txt", the taunts of "combatai.msg", and moving critters between teams.
#include "game/rules/combat_ai.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/base/config.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/base/game_config.h"
#include "game/base/game_text.h"
#include "game/world/art.h"
#include "game/world/anim.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

// Packet table, num_caps entries long, owned here. load_packets sets both only after every section
// has been read, and combat_ai_exit frees them. ai_cap and combat_ai_name hand out pointers into
// it, so those must not be used after combat_ai_exit.
AiPacket* cap = nullptr;
int num_caps = 0;
MessageList ai_message_file;
// Text of the next run, move or attack taunt. combatai_msg_at fills it when the taunt is
// registered and ai_print_msg reads it when the step runs, so the text has to stay untouched in
// between.
char attack_str[96];
// The same for miss and hit taunts. It must stay as large as attack_str, whose size bounds the
// copy into either buffer.
char target_str[96];

namespace {

// The "hurt_too_much" words and their damage flags, in this order.
struct HurtWord {
    const char* word;
    int flags;
};
// The values are DamageFlags bits: 0x40 is DAM_BLIND, 0x0C both legs, 0x30 both arms, and 0x3C all
// four limbs.
constexpr HurtWord rmatchHurtVals[] = {
    {"blind", 0x40},
    {"crippled", 0x3C},
    {"crippled_legs", 0x0C},
    {"crippled_arms", 0x30},
};

// Filter preference last applied by combatai_refresh_messages. -1 matches neither 0 nor 1, so the
// first refresh with either value does its work.
int language_filter = -1;
// True only between a successful load and the unload, so that message_exit is not run on a list
// that is not loaded.
bool messages_loaded = false;

int preference(const char* key, int fallback)
{
    int value;
    if (!config_get_value(&game_config, "preferences", key, &value)) {
        return fallback;
    }
    return value;
}

int combatai_load_messages()
{
    if (!message_init(&ai_message_file)) {
        return -1;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "combatai.msg");
    if (!message_load(&ai_message_file, path)) {
        // messages_loaded is still false here, so combatai_unload_messages would skip this list;
        // it is released on the spot.
        message_exit(&ai_message_file);
        return -1;
    }
    messages_loaded = true;
    if (preference("language_filter", 0) != 0) {
        message_filter(&ai_message_file);
    }
    return 0;
}

void combatai_unload_messages()
{
    if (messages_loaded) {
        message_exit(&ai_message_file);
        messages_loaded = false;
    }
}

void free_packets(AiPacket* table, int count)
{
    if (table == nullptr) {
        return;
    }
    for (int i = 0; i < count; i++) {
        mem_free(table[i].name);
    }
    mem_free(table);
}

// Turns a comma-separated word list into damage flags. The string is lowered in place, so case
// does not matter. "Blind, crippled_legs" gives 0x40 and then 0x0C, together 0x4C; an empty string
// gives 0. Spaces are skipped before a word but not after it, and an unknown word is logged and
// adds nothing.
int parse_hurt_too_much(char* value)
{
    for (char* p = value; *p != '\0'; p++) {
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    int flags = 0;
    char* word = value;
    while (*word != '\0') {
        word += std::strspn(word, " ");
        size_t length = std::strcspn(word, ",");
        char saved = word[length];
        // The word is cut off in place for the comparison. Its end character must be put back
        // afterwards: with the comma still zeroed, the outer loop would stop after the first word.
        word[length] = '\0';
        bool matched = false;
        for (const HurtWord& entry : rmatchHurtVals) {
            if (std::strcmp(word, entry.word) == 0) {
                flags |= entry.flags;
                matched = true;
                break;
            }
        }
        if (!matched) {
            debug_printf("Unrecognized flag: %s\n", word);
        }
        word[length] = saved;
        word += length;
        if (*word == ',') {
            word++;
        }
    }
    return flags;
}

// Fills one packet from its section; false when a key is missing or the name cannot be copied.
bool read_packet(Config* config, const char* section, AiPacket* packet)
{
    size_t size = std::strlen(section) + 1;
    // The name is copied because the packet outlives the config, which load_packets closes before
    // it returns. On a later failure the name stays in the packet for the caller to free.
    packet->name = static_cast<char*>(mem_malloc(size));
    if (packet->name == nullptr) {
        return false;
    }
    std::memcpy(packet->name, section, size);
    struct Key {
        const char* key;
        int* value;
    };
    const Key before[] = {
        {"packet_num", &packet->packet_num},
        {"max_dist", &packet->max_dist},
        {"min_to_hit", &packet->min_to_hit},
        {"min_hp", &packet->min_hp},
        {"aggression", &packet->aggression},
    };
    for (const Key& key : before) {
        if (!config_get_value(config, section, key.key, key.value)) {
            return false;
        }
    }
    // This key holds words rather than a number, so it cannot go through the integer key tables.
    char* hurt = nullptr;
    if (!config_get_string(config, section, "hurt_too_much", &hurt) || hurt == nullptr) {
        return false;
    }
    packet->hurt_too_much = parse_hurt_too_much(hurt);
    // The hit_start entries follow the HitLocation order, head 0 to groin 7, because taunt_range
    // indexes them by location.
    const Key after[] = {
        {"secondary_freq", &packet->secondary_freq},
        {"called_freq", &packet->called_freq},
        {"font", &packet->font},
        {"color", &packet->color},
        {"outline_color", &packet->outline_color},
        {"chance", &packet->chance},
        {"run_start", &packet->run_start},
        {"move_start", &packet->move_start},
        {"attack_start", &packet->attack_start},
        {"miss_start", &packet->miss_start},
        {"hit_head_start", &packet->hit_start[0]},
        {"hit_left_arm_start", &packet->hit_start[1]},
        {"hit_right_arm_start", &packet->hit_start[2]},
        {"hit_torso_start", &packet->hit_start[3]},
        {"hit_right_leg_start", &packet->hit_start[4]},
        {"hit_left_leg_start", &packet->hit_start[5]},
        {"hit_eyes_start", &packet->hit_start[6]},
        {"hit_groin_start", &packet->hit_start[7]},
        {"last_msg", &packet->last_msg},
    };
    for (const Key& key : after) {
        if (!config_get_value(config, section, key.key, key.value)) {
            return false;
        }
    }
    return true;
}

// Reads "data\ai.txt" into the table; 0 or -1.
int load_packets()
{
    num_caps = 0;
    Config config;
    if (!config_init(&config)) {
        return -1;
    }
    if (!config_load(&config, "data\\ai.txt", true)) {
        config_exit(&config);
        return -1;
    }
    int count = config.count;
    // A file without sections counts as success: num_caps stays 0 and ai_cap then returns null for
    // every critter.
    if (count == 0) {
        config_exit(&config);
        return 0;
    }
    AiPacket* table = static_cast<AiPacket*>(mem_malloc(sizeof(AiPacket) * static_cast<size_t>(count)));
    if (table == nullptr) {
        config_exit(&config);
        return -1;
    }
    // The whole table is cleared before any section is read. If one fails, free_packets walks all
    // count entries, and those not reached yet must hold a null name rather than garbage.
    for (int i = 0; i < count; i++) {
        table[i] = AiPacket{};
    }
    for (int i = 0; i < count; i++) {
        if (!read_packet(&config, config.entries[i].key, &table[i])) {
            free_packets(table, count);
            debug_printf("Error processing ai.txt");
            config_exit(&config);
            return -1;
        }
    }
    cap = table;
    num_caps = count;
    config_exit(&config);
    return 0;
}

// Fits ai_print_msg to the callback form of register_object_call; the kind travels as the
// pointer's value, so nothing is allocated for it.
int ai_print_msg_step(void* critter, void* kind)
{
    return ai_print_msg(static_cast<Object*>(critter), static_cast<int>(reinterpret_cast<intptr_t>(kind)));
}

} // namespace

int combat_ai_init()
{
    if (combatai_load_messages() == -1) {
        return -1;
    }
    return load_packets();
}

void combat_ai_reset()
{
}

void combat_ai_exit()
{
    free_packets(cap, num_caps);
    cap = nullptr;
    num_caps = 0;
    combatai_unload_messages();
    // Forgets the applied preference, so that a refresh after a new init compares against no
    // earlier value.
    language_filter = -1;
}

int combat_ai_load(DB_FILE* /*stream*/)
{
    return 0;
}

int combat_ai_save(DB_FILE* /*stream*/)
{
    return 0;
}

int combat_ai_num()
{
    return num_caps;
}

char* combat_ai_name(int packet_num)
{
    if (packet_num < 0 || packet_num >= num_caps) {
        return nullptr;
    }
    // The first packet with the number wins. The name returned still belongs to the table.
    for (int i = 0; i < num_caps; i++) {
        if (cap[i].packet_num == packet_num) {
            return cap[i].name;
        }
    }
    return nullptr;
}

AiPacket* ai_cap(Object* critter)
{
    // With no packet at all there is nothing to fall back on: callers then leave the critter be.
    if (num_caps == 0) {
        return nullptr;
    }
    int packet_num = critter->data.critter.combat.aiPacket;
    for (int i = 0; i < num_caps; i++) {
        if (cap[i].packet_num == packet_num) {
            return &cap[i];
        }
    }
    // An unknown packet number falls back to the first packet of the table, so null comes back
    // only when the table is empty.
    debug_printf("Missing AI Packet\n");
    return &cap[0];
}

void combatai_refresh_messages()
{
    int value = preference("language_filter", 0);
    if (value == language_filter) {
        return;
    }
    language_filter = value;
    // Filtering changes the loaded texts, so switching it off takes a fresh load from the file.
    // For a value of 1 the list already in memory is filtered as it is.
    if (value == 1) {
        message_filter(&ai_message_file);
    } else {
        combatai_unload_messages();
        combatai_load_messages();
    }
}

// The message range of a taunt kind; false when the kind is unknown.
static bool taunt_range(AiPacket* packet, int kind, int location, int* start, int* end)
{
    switch (kind) {
    case AI_MESSAGE_TYPE_RUN:
        *start = packet->run_start;
        *end = packet->move_start;
        return true;
    case AI_MESSAGE_TYPE_MOVE:
        *start = packet->move_start;
        *end = packet->attack_start;
        return true;
    case AI_MESSAGE_TYPE_ATTACK:
        *start = packet->attack_start;
        *end = packet->miss_start;
        return true;
    case AI_MESSAGE_TYPE_MISS:
        *start = packet->miss_start;
        *end = packet->hit_start[0];
        return true;
    case AI_MESSAGE_TYPE_HIT:
        if (location < 0 || location >= AI_HIT_LOCATION_COUNT) {
            return false;
        }
        *start = packet->hit_start[location];
        *end = location + 1 < AI_HIT_LOCATION_COUNT ? packet->hit_start[location + 1] : packet->last_msg;
        return true;
    }
    return false;
}

int combatai_msg(Object* critter, Attack* attack, int kind, int delay)
{
    // Without an attack the torso stands in; the location matters only for hit taunts.
    return combatai_msg_at(critter, attack != nullptr ? attack->defenderHitLocation : HIT_LOCATION_TORSO, kind, delay);
}

// The taunt of a critter for a hit at the location (ignored for other kinds).
int combatai_msg_at(Object* critter, int location, int kind, int delay)
{
    if (critter == nullptr || pid_type(critter->pid) != OBJ_TYPE_CRITTER) {
        return -1;
    }
    if (preference("combat_taunts", 1) == 0) {
        return -1;
    }
    // The player never taunts, nor does a critter that is knocked out (0x1) or dead (0x80).
    if (critter == obj_dude || (critter->data.critter.combat.results & 0x81) != 0) {
        return -1;
    }
    AiPacket* packet = ai_cap(critter);
    if (packet == nullptr) {
        return -1;
    }
    debug_printf("%s is using %s packet with a %d%% chance to taunt\n", critter_name(critter), packet->name,
        packet->chance);
    // With a chance of 25, rolls 1 to 25 go on and 26 to 100 stay silent.
    if (roll_random(1, 100) > packet->chance) {
        return -1;
    }
    int start;
    int end;
    // The order of the test matters: end and start are compared only once taunt_range has set
    // them. A range that runs backwards gives no taunt.
    if (!taunt_range(packet, kind, location, &start, &end) || end < start) {
        return -1;
    }
    MessageListItem item;
    item.num = roll_random(start, end);
    if (!message_search(&ai_message_file, &item)) {
        return -1;
    }
    debug_printf("%s said message %d\n", critter_name(critter), item.num);
    char* buffer = kind == AI_MESSAGE_TYPE_MISS || kind == AI_MESSAGE_TYPE_HIT ? target_str : attack_str;
    std::snprintf(buffer, sizeof(attack_str), "%s", item.text);
    // The text is only queued here; ai_print_msg shows it when the registered step runs after the
    // delay.
    return register_object_call(critter, reinterpret_cast<void*>(static_cast<intptr_t>(kind)), ai_print_msg_step,
        delay);
}

int ai_print_msg(Object* critter, int kind)
{
    // The taunt is dropped, not postponed, while game text is already up. The result is 0 whether
    // or not anything is shown.
    if (game_text_count() > 0) {
        return 0;
    }
    AiPacket* packet = ai_cap(critter);
    if (packet == nullptr) {
        return 0;
    }
    char* text = kind == AI_MESSAGE_TYPE_MISS || kind == AI_MESSAGE_TYPE_HIT ? target_str : attack_str;
    Rect rect;
    if (game_text_create(critter, text, packet->font, packet->color, packet->outline_color, &rect) == 0) {
        tile_refresh_rect(&rect, critter->elevation);
    }
    return 0;
}

void combatai_switch_team(Object* critter, int team)
{
    CombatData& combat = critter->data.critter.combat;
    combat.team = team;
    // The attacker is held by handle and may no longer exist, hence the null test. If it now
    // belongs to the critter's own team it is forgotten, handle and combat identifier together, so
    // that no teammate is remembered as the attacker.
    Object* attacker = obj_from_handle(combat.whoHitMe);
    if (attacker != nullptr && pid_type(attacker->pid) == OBJ_TYPE_CRITTER
        && attacker->data.critter.combat.team == team) {
        combat.whoHitMe = OBJ_HANDLE_NONE;
        combat.whoHitMeCid = -1;
    }
    if (combat_running()) {
        // Read before the outline word is rebuilt, because rebuilding always sets
        // OUTLINE_DISABLED. Only an outline that was showing is turned on again in the new colour;
        // a hidden one changes colour and stays hidden.
        bool on = (critter->outline & OUTLINE_TYPE_MASK) != 0 && (critter->outline & OUTLINE_DISABLED) == 0;
        int color = perk_level(36) != 0 && team == obj_dude->data.critter.combat.team ? 8 : 1;
        critter->outline = static_cast<unsigned>(color) | OUTLINE_DISABLED | (critter->outline & OUTLINE_TRANSLUCENT);
        if (on) {
            Rect rect;
            obj_turn_on_outline(critter, &rect);
            tile_refresh_rect(&rect, critter->elevation);
        }
    }
}

} // namespace drovane
