// Sequencer step reader for tests.
#include "support/anim_record.h"

#include "game/sound/gsound.h"
#include "game/world/anim_local.h"
#include "game/world/object.h"

namespace drovane::test {

namespace {

// An open registration keeps its count in the sequencer until it is closed.
std::vector<std::string> words_of(const AnimationSequence& sequence)
{
    std::vector<std::string> words;
    // Compares addresses, not contents, so the sequence passed in must be the element of anim_set
    // itself; a copy of the open one would be read with its own count. The test for a negative
    // curr_anim_set comes first to keep it from being used as an index.
    bool open = curr_anim_set >= 0 && &sequence == &anim_set[curr_anim_set];
    int count = open ? curr_anim_counter : sequence.count;
    for (int i = 0; i < count; i++) {
        const AnimationStep& step = sequence.steps[i];
        switch (step.kind) {
        case ANIM_KIND_MOVE_TO_OBJECT:
        case ANIM_KIND_MOVE_TO_TILE:
            // Animation code 19 is what tells a run from a walk; both kinds of move give the same
            // words, so the target being an object or a tile does not show.
            words.push_back(std::string(step.anim == 19 ? "run" : "walk") + std::to_string(step.extra));
            break;
        case ANIM_KIND_MOVE_STRAIGHT:
        case ANIM_KIND_ANIMATE_AND_MOVE_STRAIGHT:
            words.push_back("straight" + std::to_string(step.value));
            break;
        case ANIM_KIND_ANIMATE:
            words.push_back("anim" + std::to_string(step.anim));
            break;
        case ANIM_KIND_ANIMATE_AND_HIDE:
            words.push_back("hide" + std::to_string(step.anim));
            break;
        case ANIM_KIND_TURN_TOWARDS:
            words.push_back("turn");
            break;
        case ANIM_KIND_CALL:
        case ANIM_KIND_CALL3:
            // The callback is tested before the flags, so a sound step reads "sfx" even when its
            // flags are 1.
            if (step.callback == gsnd_anim_sound) {
                words.push_back("sfx");
            } else {
                words.push_back(step.flags == 1 ? "must" : "call");
            }
            break;
        case ANIM_KIND_NOOP:
            words.push_back("nosfx");
            break;
        case ANIM_KIND_TAKE_OUT:
            words.push_back("takeout");
            break;
        case ANIM_KIND_CHANGE_FID:
            words.push_back("fid");
            break;
        case ANIM_KIND_CLEAR_FLAGS:
            words.push_back("show");
            break;
        case ANIM_KIND_ERASE:
            words.push_back("erase");
            break;
        case ANIM_KIND_PING:
            words.push_back("ping");
            break;
        default:
            // A kind without a word of its own still yields one, so the list keeps one word per
            // step and positions stay comparable.
            words.push_back("kind" + std::to_string(step.kind));
        }
    }
    return words;
}

} // namespace

// Searches the slots in order and returns the first running sequence with a step that names the
// object; a later one naming it too is not reported.
std::vector<std::string> sequence_words(Object* object)
{
    for (const AnimationSequence& sequence : anim_set) {
        bool named = false;
        for (int i = 0; i < sequence.count; i++) {
            named = named || anim_arg_object(sequence.steps[i].object) == object
                || anim_arg_object(sequence.steps[i].target) == object;
        }
        if (sequence.currentStep != ANIMATION_STEP_NONE && named) {
            return words_of(sequence);
        }
    }
    return {};
}

// Applies no test of state, unlike the two other readers, so a slot that is not running still
// gives the steps it holds. A slot number out of range gives an empty list.
std::vector<std::string> slot_words(int slot)
{
    if (slot < 0 || slot >= ANIMATION_SEQUENCE_LIST_CAPACITY) {
        return {};
    }
    return words_of(anim_set[slot]);
}

// Slots that are idle or hold no steps are skipped, so a position in the result is not a slot
// number.
std::vector<std::vector<std::string>> all_sequence_words()
{
    std::vector<std::vector<std::string>> all;
    for (const AnimationSequence& sequence : anim_set) {
        if (sequence.currentStep != ANIMATION_STEP_NONE && sequence.count > 0) {
            all.push_back(words_of(sequence));
        }
    }
    return all;
}

} // namespace drovane::test
