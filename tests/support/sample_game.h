// The game started once on the sample map, in a scratch directory of its own, for a program that keeps one
// game for its whole run (the benchmarks of screens). Header only: the sample set's library links this one.
#pragma once

#include <cstdlib>
#include <memory>

#include "game/shell/game.h"
#include "game/world/map.h"
#include "sample_data/sample_set.h"
#include "support/input_driver.h"
#include "support/scratch.h"

namespace drovane::test {

class SampleGame {
public:
    SampleGame()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ok_ = sample::sample_build(dir_.path());
        cwd_ = std::make_unique<ScopedCwd>(dir_.path());
        // Start-up's fades wait on the clock: each wait moves it on.
        driver_.set_tick_step(1);
        ok_ = ok_ && game_init("DROVANE", false, 0, 0, 1, argv_) == 0;
        driver_.set_tick_step(0);
        // The start map: the house, its door and chest, the guard and the raider.
        char name[] = "s13ent.map";
        ok_ = ok_ && map_load(name) == 0;
    }
    SampleGame(const SampleGame&) = delete;
    SampleGame& operator=(const SampleGame&) = delete;

    // Whether the set was built, the game started and the map loaded.
    bool ok() const { return ok_; }
    InputDriver& driver() { return driver_; }

private:
    ScratchDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
    InputDriver driver_;
    char arg0_[8] = "drovane";
    char* argv_[1] = {arg0_};
    bool ok_ = false;
};

} // namespace drovane::test
