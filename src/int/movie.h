// Movie player: one movie at a time inside a window.
#pragma once

namespace drovane {

int movieRun(int win, const char* path);
int movieRunRect(int win, const char* path, int x, int y, int width, int height);
int movieSetFlags(int flags);
int moviePlaying();
void movieStop();
void movieUpdate();

} // namespace drovane
