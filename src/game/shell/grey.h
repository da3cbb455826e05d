// The grey colour table: every palette index mapped to a grey of the same lightness, for the greyed
// view behind the pause window.
#pragma once

namespace drovane {

// Entry c is the palette index of the grey for index c; entries outside the last range built keep
// their value (zero at start). Written by InitGreyTable only.
extern unsigned char GreyTable[256];

// Builds entries first to last from the colour table; nothing unless 0 <= first <= last <= 255.
void InitGreyTable(int first, int last);
// Replaces every pixel of the width x height area (rows pitch bytes apart) by its grey; nothing for an
// empty area.
void grey_buf(unsigned char* buffer, int width, int height, int pitch);

} // namespace drovane
