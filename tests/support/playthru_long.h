// The long play-through as one input recording: from the main menu a character made in the editor, the
// start map (the door, a look, a pick-up, the chest looted, the pistol unloaded and loaded again), a talk
// and a trade with the guard, a fight with an aimed punch to the raider's death, the level it brings and a
// perk, a save into the first slot, the quit to the menu and the load from it; then the rest of the game
// from the loaded start map. The sample data set stores it as "long.vcr" in its patch directory.
#pragma once

#include <cstdint>
#include <vector>

#include "support/playthru_input.h"
#include "support/playthru_tail.h"

namespace drovane::test {

// The passes where each stage of the first half starts.
struct PlaythruLongStages {
    uint32_t menu;      // 'n' in the main menu: the character selection
    uint32_t create;    // 'c': the editor; a name, the statistics, three tags and a trait, Done
    uint32_t walk;      // on the start map: a move click near the door
    uint32_t door;      // command mode, a click on the door: the player goes to it and opens it
    uint32_t look;      // the pointer rests on the guard
    uint32_t pick_up;   // a click on the sword by the entrance
    uint32_t loot;      // command mode, the chest: its loot screen, Take All, closed
    uint32_t pistol;    // the inventory: the pistol unloaded through its menu, a box dropped on it, closed
    uint32_t talk;      // the guard clicked: the conversation, the question about the tonic, goodbye
    uint32_t trade;     // the guard again: the wares, the tonic bought with money, that is all
    uint32_t approach;  // move mode, a walk up to the raider; 'n' aims the punch
    uint32_t fight;     // the item button: combat; rounds of aimed punches at the raider's head
    uint32_t level_up;  // 'c' once the raider is dead: the perk dialog, its first perk, Done
    uint32_t save;      // F6: the save screen, the first slot, its description accepted
    uint32_t quit;      // Ctrl-Q and yes: the main menu
    uint32_t load;      // 'l' in the menu: the load screen, the first slot
    uint32_t loaded;    // the loaded game runs on the start map: the second half starts here
};

const PlaythruLongStages& playthru_long_stages();

// The passes from the click on the guard to the greeting (the walk from the chest), and a few more: the
// question after it comes while the greeting's speech (0.5 s, about 27 passes) still plays.
constexpr uint32_t TALK_WALK = 232;
// Where the first half leaves the player on the start map: beside the raider's body.
constexpr int PLAYTHRU_LONG_END_TILE = 20108;
// The price the guard asks for the tonic at the made character's barter skill.
constexpr int PLAYTHRU_LONG_TONIC_PRICE = 22;

// The screen points of the fight: the raider's body, and the head's button in the called-shot window.
void playthru_long_attack_point(int* x, int* y);
void playthru_long_head_point(int* x, int* y);

// Appends the first half to the plan (which must be fresh: the half starts in the main menu); the pass
// after its last step.
uint32_t playthru_long_first(InputPlan& plan);

// Where the first half leaves the player on the start map once the game is loaded: the second half
// (support/playthru_tail.h) starts from this hex at the pass `loaded`.
constexpr int PLAYTHRU_LONG_LOADED_TILE = PLAYTHRU_LONG_END_TILE;

// The second half's stages within the whole recording.
PlaythruTailStages playthru_long_tail_stages();

// The whole recording: the first half, then the rest of the game to the quit from the main menu.
std::vector<uint8_t> playthru_long_recording();

} // namespace drovane::test
