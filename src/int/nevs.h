// Named events: handlers registered under a name, fired once per interpreter update for each pending signal.
#pragma once

#include "int/intrpret.h"

namespace drovane {

constexpr int NEVS_COUNT = 40;
constexpr int NEVS_NAME_LENGTH = 32;

using NevsHandler = void (*)(const char* name);

void nevs_initonce();
void nevs_close();
// Type 0 is one-shot, anything else repeating. 0, or 1 when the table is full or the name does not fit
// (31 characters at most).
int nevs_addevent(const char* name, Program* program, int procedureIndex, int type);
int nevs_addCevent(const char* name, NevsHandler handler, int type);
// 0, or 1 when no event has the name.
int nevs_clearevent(const char* name);
// 0, or 1 when the signal was not counted (unknown name, nothing to fire, handler running).
int nevs_signal(const char* name);
void nevs_update();
void nevs_removeprogramreferences(Program* program);

} // namespace drovane
