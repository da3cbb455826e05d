// The combat AI: the packets that tune each critter's fighting, its taunts, and the decisions of the
// critters' turns.
#pragma once

#include "game/base/message.h"

namespace drovane {

struct Attack;
struct DB_FILE;
struct Object;

constexpr int AI_HIT_LOCATION_COUNT = 8;

// One section of "data\ai.txt".
struct AiPacket {
    char* name;
    int packet_num;
    int max_dist;
    int min_to_hit;
    int min_hp;
    int aggression;
    int hurt_too_much;
    int secondary_freq;
    int called_freq;
    int font;
    int color;
    int outline_color;
    int chance;
    int run_start;
    int move_start;
    int attack_start;
    int miss_start;
    int hit_start[AI_HIT_LOCATION_COUNT];
    int last_msg;
};

// Taunt kinds.
enum AiMessageType {
    AI_MESSAGE_TYPE_RUN = 0,
    AI_MESSAGE_TYPE_MOVE = 1,
    AI_MESSAGE_TYPE_ATTACK = 2,
    AI_MESSAGE_TYPE_MISS = 3,
    AI_MESSAGE_TYPE_HIT = 4,
};

// Critter maneuver bits of the combat data.
constexpr int CRITTER_MANEUVER_ENGAGING = 0x1;
constexpr int CRITTER_MANEUVER_DISENGAGING = 0x2;
constexpr int CRITTER_MANEUVER_FLEEING = 0x4;

// The packet table, in the order of the file's sections as the configuration keeps them. Written by
// combat_ai_init and combat_ai_exit only.
extern AiPacket* cap;
extern int num_caps;
// "combatai.msg".
extern MessageList ai_message_file;
// The latest running, moving or attacking taunt, and the latest missing or hit taunt (95 characters).
extern char attack_str[96];
extern char target_str[96];

// ---- packets and taunts ----
// Loads the taunts and the packets; 0, or -1 on any failure (no packet is kept then).
int combat_ai_init();
void combat_ai_reset();
void combat_ai_exit();
// Save section 12: nothing is stored; 0.
int combat_ai_load(DB_FILE* stream);
int combat_ai_save(DB_FILE* stream);
int combat_ai_num();
// The name of the packet with that number; null when no packet has it.
char* combat_ai_name(int packet_num);
// The critter's packet: the first with its number, else the first packet; null only with no packets.
AiPacket* ai_cap(Object* critter);
// Queues a taunt of the kind into the open animation sequence; the step's result, -1 for no taunt.
int combatai_msg(Object* critter, Attack* attack, int kind, int delay);
// The same with the hit location of a hit taunt given itself.
int combatai_msg_at(Object* critter, int location, int kind, int delay);
// Shows the taunt of the kind over the critter (a sequence call); 0.
int ai_print_msg(Object* critter, int kind);
// Applies a change of the language filter preference to the taunts.
void combatai_refresh_messages();

// ---- decisions ----
// Plays a critter's turn; the target it dealt with, or null.
Object* combat_ai(Object* critter, Object* target);
bool combatai_want_to_join(Object* critter);
bool combatai_want_to_stop(Object* critter);
void combatai_check_retaliation(Object* critter, Object* attacker);
// Every critter of the combat that perceives the victim notices it (maneuver bit 0x1).
void combatai_notify_onlookers(Object* victim);
void combatai_switch_team(Object* critter, int team);
bool is_within_perception(Object* looker, Object* target);
// A random other critter the attacker could shoot at instead, or null.
Object* combat_ai_random_target(Attack* attack);
// The critter's enemy: its living attacker, else the nearest perceived of the critters that threaten it
// or its team; null for none.
Object* ai_danger_source(Object* critter);
// Whether the critter can attack with the weapon in the hit mode (arms, art and skill).
bool ai_can_use_weapon(Object* critter, Object* weapon, int hitMode);
// The best weapon of the inventory besides the right hand's, or null; with the test, only those the
// critter has the action points for.
Object* ai_search_inven(Object* critter, bool checkAp);
// The nearest item of the type lying within perception + 5 hexes that the critter can use, or null.
Object* ai_search_environ(Object* critter, int itemType);
// Best damage (melee or a held weapon) plus armour class.
int combatai_rating(Object* critter);
// The AI's copy of the combat list, from the start to the end of a combat.
void combat_ai_begin(int count, Object** critters);
void combat_ai_over();
void combatai_delete_critter(Object* critter);

} // namespace drovane
