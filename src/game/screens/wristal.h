// The wrist computer: a full-screen device with the game clock, date and note, and pages for the locations and
// quests with the data disks, the recorded automaps, the movies seen, and the alarm clock where the player rests.
#pragma once

namespace drovane {

struct DB_FILE;

// The wrist computer keeps no state between visits: nothing to start, save or load; 0.
int wrx_init();
int save_wristal(DB_FILE* stream);
int load_wristal(DB_FILE* stream);

// Runs the device; mode 1 opens straight on the alarm page to rest. 0, or -1 when it cannot open.
int wristal(int mode);

// Rests hours and minutes of game time, shown on the device's clock while timed events still fire and the
// party heals for every three hours rested. 1 when Escape, a quit request or a timed event cut it short.
int TimedRest(int hours, int minutes);

// ---- the rules, for the tests ----

// The lines a data disk page holds: 35, or fewer when a tall font leaves fewer rows between the page's first
// text line and its bottom line.
int wrx_disk_page_lines(int bottom);
// The last page's index of a data disk of `lines` lines at `per_page` lines a page: a disk that fills its
// pages exactly has no empty page after them.
int wrx_disk_last_page(int lines, int per_page);
// The rest from h:m until the next target:00 (target 0 is midnight); a full day at exactly target:00.
void wrx_rest_until(int hour, int minute, int target, int* hours, int* minutes);
// The minutes rested towards the next healing step, and whether the device has closed on a timed event.
int wrx_rest_time();
bool wrx_bailed();

} // namespace drovane
