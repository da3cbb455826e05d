/*
 * Hands the window system a start routine that calls initWindow, then writes a test colour table
 * into the current directory and loads it from there.
 */
#include "support/managed_win.h"

#include "int/window.h"
#include "plib/color/color.h"
#include "support/palette_writer.h"
#include "support/scratch.h"

namespace drovane::test {

namespace {

int start_managed(int flags)
{
    initWindow(1, flags);
    return 0;
}

} // namespace

ManagedWinSystem::ManagedWinSystem()
    : sys(0, start_managed)
{
    write_file("color.pal", color_table_file(test_palette()));
    loadColorTable("color.pal");
}

ManagedWinSystem::~ManagedWinSystem()
{
    windowClose();
}

} // namespace drovane::test
