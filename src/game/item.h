// Items and inventories.
#pragma once

namespace drovane {

struct Object;

Object* inven_right_hand(Object* critter);
Object* inven_left_hand(Object* critter);
Object* inven_worn(Object* critter);

} // namespace drovane
