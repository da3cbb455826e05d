// Sound file callbacks over the archive database: compressed files read as their decoded samples.
#pragma once

#include "int/audio_reader.h"

namespace drovane {

// Stores the compression query, empties the handle table and installs these callbacks as the mixer's
// defaults; returns that call's result (0).
int initAudio(AudioQueryCompressedFunc query);
// Frees the handle table; files still open are dropped without closing.
void audioClose();
// A handle from 1 up, or -1 when the file cannot be opened or its compressed stream not decoded.
int audioOpen(const char* name, int flags);
int audioCloseFile(int handle);
int audioRead(int handle, void* buffer, unsigned int size);
// Does nothing but log: sounds are never written.
int audioWrite(int handle, const void* buffer, unsigned int size);
// Compressed files seek by decoding (from the start when going back); returns the new position.
long audioSeek(int handle, long offset, int whence);
long audioTell(int handle);
long audioFileSize(int handle);

} // namespace drovane
