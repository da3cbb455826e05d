// The sample world brought up as the game does, for the tests of the map view, its look and walking on
// it: the window system, the two databases, the colour table, iso_init, queue_init and map_init.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/map.h"
#include "game/world/queue.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/palette_writer.h"
#include "support/sample_world.h"
#include "support/win_fixture.h"

namespace drovane::test {

class SampleWorldFixture : public ::testing::Test {
protected:
    // The files the world starts on; later files of a path take the place of earlier ones. A suite
    // overrides this to add art, a map or drawn files of its own.
    virtual std::vector<WorldFile> world_files() { return sample_world_files(); }

    void SetUp() override
    {
        ASSERT_EQ(win.init_result(), 0);
        ASSERT_TRUE(config_init(&game_config));
        config_set_string(&game_config, "system", "language", "english");
        config_set_string(&game_config, "system", "master_patches", master.patch_path().c_str());
        for (const WorldFile& file : world_files()) {
            ASSERT_TRUE((file.critter ? critters : master).patch(file.path, file.bytes));
        }
        DB_DATABASE* critter_db = critters.open();
        ASSERT_NE(critter_db, DB_INVALID);
        critter_db_handle = critter_db;
        DB_DATABASE* master_db = master.open();
        ASSERT_NE(master_db, DB_INVALID);
        ASSERT_EQ(db_select(master_db), 0);
        std::vector<uint8_t> table = color_table_file(test_palette());
        ASSERT_TRUE(colorLoadTableFromMemory(table.data(), table.size()));
        DebugCapture log;
        ASSERT_EQ(iso_init(), 0) << log.text();
        started = true;
        queue_init();
        map_init();
    }

    void TearDown() override
    {
        if (started) {
            map_exit();
            map_new_map();
            iso_exit();
            // A map load queues the game clock's events.
            queue_exit();
        }
        critter_db_handle = DB_INVALID;
        config_exit(&game_config);
    }

    WinSystem win;
    DbFixture master;
    DbFixture critters;
    bool started = false;
};

} // namespace drovane::test
