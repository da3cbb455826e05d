// Private records shared by the files of the input module.
#pragma once

#include "plib/vxw/input.h"

namespace drovane {

extern unsigned int VXW95_repeat_delay;
extern unsigned int VXW95_repeat_rate;
extern KeyRepeatStamp VXW95_key_time_stamps[KEY_STAMP_COUNT];
// The stamps that hold a key down (tick not 0xFFFFFFFF): the repeat pass skips its scan when none does.
extern int VXW95_keys_held;

void input_free_bk_list();

// What the quit event does: the installed exit function, else the process ends with status 0.
void input_quit();
ScreenDumpFunc input_screendump_func();

} // namespace drovane
