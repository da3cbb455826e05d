// The checks of what a run of the long play-through's second half showed (support/playthru_tail.h), shared by
// the test of the half alone and the test of the whole game.
#pragma once

#include <gtest/gtest.h>

#include "game/screens/worldmap_data.h"
#include "support/playthru_tail.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"

namespace drovane::test {

// `start_tile`: where the player stood on the start map as the half began; `raider_stands`: whether the raider
// was left standing on it, so that home, come back to, refuses a rest.
inline void expect_playthru_tail(const PlaythruTailSeen& seen, int start_tile, bool raider_stands)
{
    constexpr int kDay = 864000;
    constexpr int kHour = 36000;
    // Home put the view back on the player.
    EXPECT_EQ(seen.centred_tile, start_tile);
    EXPECT_EQ(seen.player_tile, start_tile);

    // The world map with its frame and the party's marker; nine sections south to the mill, at least 450
    // steps of a day's 120 at most.
    EXPECT_GT(seen.world_party, 25 * 13 / 2);
    EXPECT_NE(seen.world_frame, 0);
    EXPECT_NE(seen.travel_start, -1);
    EXPECT_GE(seen.arrival_time - seen.travel_start, 450 * (kDay / 120));
    EXPECT_EQ(seen.mill_column, city_location[sample::SAMPLE_TOWER_TOWN][0]);
    EXPECT_GT(seen.town_marker, 0);

    // The tower and its elevator: up to the second floor's arrival hex, down to the first's.
    EXPECT_EQ(seen.tower_tile, sample::SAMPLE_TOWER_ENTRANCE);
    EXPECT_EQ(seen.tower_elevation, 0);
    EXPECT_GT(seen.panel_car, 0);
    EXPECT_EQ(seen.upstairs_elevation, 1);
    EXPECT_EQ(seen.upstairs_tile, TAIL_UPSTAIRS_TILE);
    EXPECT_EQ(seen.downstairs_elevation, 0);
    EXPECT_EQ(seen.downstairs_tile, TAIL_DOWNSTAIRS_TILE);

    // The yard's grid leads out to the world map where the party stands, at the mill, the clock moved on only
    // by the few steps to the grid; the way home is travelled there, with the calendar, as the way out was.
    EXPECT_NE(seen.yard_time, -1);
    EXPECT_GE(seen.yard_time, seen.rest_after);
    EXPECT_LT(seen.yard_time - seen.rest_after, kHour);
    EXPECT_EQ(seen.yard_column, city_location[sample::SAMPLE_TOWER_TOWN][0]);
    EXPECT_EQ(seen.yard_row, city_location[sample::SAMPLE_TOWER_TOWN][1]);
    EXPECT_EQ(seen.home_tile, WORLD_ENTRANCE);
    EXPECT_GE(seen.home_time - seen.yard_time, 450 * (kDay / 120));

    // The automap shows the house's walls and the player's dot, and Escape closes it.
    EXPECT_GT(seen.automap_walls, 2 * 10);
    EXPECT_EQ(seen.automap_player, 5);
    EXPECT_TRUE(seen.automap_closed);

    // Downstairs in the tower, the wrist computer's alarm page lists the rests; three hours rested there: the
    // clock moved on by them and the device stayed open.
    EXPECT_GT(seen.alarm_text, 13 * 20);
    EXPECT_NE(seen.rest_before, -1);
    EXPECT_GE(seen.rest_after - seen.rest_before, TAIL_REST_HOURS * kHour);
    EXPECT_LT(seen.rest_after - seen.rest_before, TAIL_REST_HOURS * kHour + kHour / 60);
    EXPECT_NE(seen.clock_after, seen.clock_before);
    EXPECT_TRUE(seen.wrist_open_after_rest);
    // Three hours heal a wounded player one step.
    EXPECT_NE(seen.rest_hp_before, -1);
    if (seen.rest_hp_before < seen.max_hp) {
        EXPECT_GT(seen.rest_hp_after, seen.rest_hp_before);
    } else {
        EXPECT_EQ(seen.rest_hp_after, seen.max_hp);
    }

    // At home the status page, and the alarm clock's box: no rest beside a hostile raider. One killed before
    // the journey lies there as remains, thirteen days on, and leaves the rest free.
    EXPECT_GT(seen.status_text, 0);
    EXPECT_EQ(seen.rest_refused, raider_stands);

    // The options menu and its preferences: the difficulty knob stepped up.
    EXPECT_TRUE(seen.options_menu);
    EXPECT_TRUE(seen.preferences);
    EXPECT_GE(seen.difficulty_before, 0);
    EXPECT_EQ(seen.difficulty_after, seen.difficulty_before + 1);

    // The quit box, then the main menu.
    EXPECT_TRUE(seen.quit_box);
    EXPECT_TRUE(seen.menu_after_quit);

}

} // namespace drovane::test
