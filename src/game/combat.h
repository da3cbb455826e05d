// Combat.
#pragma once

namespace drovane {

struct Object;

void combat_data_init(Object* critter);

} // namespace drovane
