// Mouse cursor manager: cursors from files, static and animated, with a cache.
#pragma once

namespace drovane {

using MousemgrNameMangler = const char* (*)(const char* name);

void initMousemgr();
void mousemgrSetNameMangler(MousemgrNameMangler mangler);
void mousemgrUpdate();
void mousemgrClose();

} // namespace drovane
