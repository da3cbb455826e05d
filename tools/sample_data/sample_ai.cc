// The combat AI's packets "data\ai.txt" and its taunts "combatai.msg": a guard's packet (number 0, the one
// critters without their own number use), a companion's and the raider's. With them the art of picking up and
// using for the player's bodies and the rat, and the explosion of misc art 10 (and 2, of thrown explosives).
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/ai_writer.h"
#include "support/art_writer.h"
#include "support/message_writer.h"
#include "support/sample_look.h"
#include "game/world/art.h"

namespace drovane::sample {

namespace {

// Three frames a direction with the action on the second, each frame moving a little: the layout of the
// pick-up, use and explosion art, which the animations' timing is built on.
test::FrmSpec fight_layout(int width, int height)
{
    test::FrmSpec spec = test::frm_six_directions(3, width, height);
    spec.action_frame = 1;
    return spec;
}

// A burst of fire on each frame of the layout: a small yellow flash, the full ball with an orange and red rim
// on the action frame, then a thinning red ring round dark smoke. Warm colours only, so it never reads as
// anything but fire.
std::vector<uint8_t> explosion_frames(int width, int height)
{
    test::FrmSpec spec = fight_layout(width, height);
    const double radius[3] = {6, 13, 14.5};
    const double hollow[3] = {0, 0, 9};
    for (std::vector<test::FrameSpec>& direction : spec.stored) {
        for (size_t f = 0; f < direction.size(); f++) {
            test::FrameSpec& frame = direction[f];
            frame.pixels.assign(static_cast<size_t>(width) * height, 0);
            size_t step = std::min<size_t>(f, 2);
            for (int y = 0; y < height; y++) {
                for (int x = 0; x < width; x++) {
                    // A little flatter than round: the burst lies on the ground seen at a slant.
                    double dx = x + 0.5 - width / 2.0;
                    double dy = (y + 0.5 - height / 2.0) * 1.4;
                    double r = std::sqrt(dx * dx + dy * dy) / radius[step];
                    // Ragged edges: tongues of flame every 30 degrees.
                    r -= 0.08 * std::cos(std::atan2(dy, dx) * 12);
                    if (r > 1 || std::sqrt(dx * dx + dy * dy) < hollow[step]) {
                        continue;
                    }
                    uint8_t color;
                    if (step == 2) {
                        color = r > 0.85 ? cube(3, 1, 0) : cube(2, 1, 1);
                    } else if (r < 0.4) {
                        color = cube(5, 5, 3);
                    } else if (r < 0.75) {
                        color = cube(5, 3, 0);
                    } else {
                        color = cube(4, 1, 0);
                    }
                    frame.pixels[static_cast<size_t>(y) * width + x] = color;
                }
            }
        }
    }
    return test::frm_bytes(spec);
}

// What a critter calls out over its head: for each number of the packet's ranges (running away, moving,
// attacking, being missed, being hit in each of the eight places) one of a few lines of that kind.
std::string taunts(const test::AiPacketSpec& packet)
{
    const std::vector<std::vector<std::string>> lines = {
        {"Not today!", "I'm out of here!", "Back off!"},
        {"Hold still!", "Here I come.", "Stay there!"},
        {"Take this!", "Have at you!", "Down you go!"},
        {"Missed me!", "Too slow!", "Close one."},
        {"My head!"}, {"My arm!"}, {"My arm!"}, {"Oof!"}, {"My leg!"}, {"My leg!"}, {"My eyes!"}, {"Ow!"},
    };
    std::vector<int> starts = {packet.run_start, packet.move_start, packet.attack_start, packet.miss_start};
    starts.insert(starts.end(), std::begin(packet.hit_start), std::end(packet.hit_start));
    std::vector<test::MessageEntry> entries;
    for (int num = packet.run_start; num <= packet.last_msg; num++) {
        size_t kind = 0;
        for (size_t k = 0; k < starts.size(); k++) {
            if (num >= starts[k]) {
                kind = k;
            }
        }
        const std::vector<std::string>& of_kind = lines[kind];
        entries.push_back({std::to_string(num), "", of_kind[static_cast<size_t>(num - starts[kind]) % of_kind.size()]});
    }
    return test::message_text(entries);
}

} // namespace

void sample_add_ai(SampleSet& set)
{
    test::AiPacketSpec guard;
    guard.name = "Guard";
    guard.packet_num = 0;
    guard.hurt_too_much = "blind,crippled_legs";
    guard.chance = 30;
    test::AiPacketSpec companion = guard;
    companion.name = "Companion";
    companion.packet_num = 1;
    companion.max_dist = 5;
    companion.min_hp = 10;
    companion.hurt_too_much = "crippled";
    companion.chance = 10;
    // The raider fights to the end: nothing makes it run away.
    test::AiPacketSpec raider = guard;
    raider.name = "Raider";
    raider.packet_num = 2;
    raider.min_hp = 0;
    set.master.add("DATA\\AI.TXT", test::ai_packets_text({guard, companion, raider}));
    set.master.add("TEXT\\ENGLISH\\GAME\\COMBATAI.MSG", taunts(guard));

    // The hands reaching to the ground and to the middle, for picking up and using, of the bodies the player
    // and the rat wear; the look layer draws the rest of the fight art, of every body.
    for (const char* body : {"HMJMPS", "HFJMPS", "MRAT"}) {
        for (int anim : {10, 11}) {
            char first;
            char second;
            if (art_get_code(anim, 0, &first, &second) == -1) {
                continue;
            }
            std::string name = std::string("ART\\CRITTERS\\") + body + static_cast<char>(first - 'a' + 'A')
                + static_cast<char>(second - 'a' + 'A') + ".FRM";
            set.critter.add(name, test::look_hand_art(body, anim == 10, fight_layout(24, 48)));
        }
    }
    set.master.add("ART\\MISC\\MISC10.FRM", explosion_frames(40, 30));
    set.master.add("ART\\MISC\\MISC2.FRM", explosion_frames(40, 30));
}

} // namespace drovane::sample
