// LZSS packer of the game screens' own data (the automap database). Its stream is the archive's, so
// the archive's decoder (plib/db/db_lzss.h) unpacks it.
#pragma once

namespace drovane {

// Packs `limit` bytes of source into dest, which must hold `limit` bytes. Returns the bytes
// written, or -1 when the packed form would be longer than the source (store it unpacked) or
// the work buffers cannot be allocated.
int CompLZS(const unsigned char* source, unsigned char* dest, int limit);

// Inserts the string at ring position r into the search tree of its first byte, leaving the
// longest match found. Works on the tree of the CompLZS call in progress.
void InsertNode(int r);

} // namespace drovane
