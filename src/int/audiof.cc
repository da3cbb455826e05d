// Sound file callbacks over host files: compressed files read as their decoded samples.
#include "int/audiof.h"

#include <cstdio>

#include "compat.h"
#include "int/sound.h"

namespace drovane {

namespace {

// Connects the shared audio reader to ordinary files through C stdio. The host functions adapt
// stdio to AudioFileOps, and a static reader separate from the archive one keeps the handles.
// initAudiof empties its table, then registers the public callbacks through the same
// soundSetDefaultFileIO call that initAudio uses; from there each callback passes straight on to
// the reader.
void* hostOpen(const char* name, const char* mode)
{
    return compat_fopen(name, mode);
}

int hostClose(void* file)
{
    return std::fclose(static_cast<FILE*>(file));
}

int hostRead(void* file, void* buffer, unsigned int size)
{
    // Elements of one byte, so the result is the number of bytes read.
    return static_cast<int>(std::fread(buffer, 1, size, static_cast<FILE*>(file)));
}

long hostSeek(void* file, long offset, int whence)
{
    // Gives fseek's status, 0 on success; the reader does not look at it when it rewinds a
    // compressed file.
    return std::fseek(static_cast<FILE*>(file), offset, whence);
}

long hostLength(void* file)
{
    return getFileSize(static_cast<FILE*>(file));
}

const AudioFileOps kHostOps = {hostOpen, hostClose, hostRead, hostSeek, hostLength};

// The null message keeps failed opens silent here, whereas the archive reader logs them.
AudioReader audiof = {nullptr, 0, defaultCompressionFunc, &kHostOps, nullptr,
    "AudiofWrite shouldn't be ever called\n"};

} // namespace

int initAudiof(AudioQueryCompressedFunc query)
{
    audioReaderInit(&audiof, query);
    return soundSetDefaultFileIO(audiofOpen, audiofCloseFile, audiofRead, audiofWrite, audiofSeek, audiofTell,
        audiofFileSize);
}

void audiofClose()
{
    audioReaderClose(&audiof);
}

int audiofOpen(const char* name, int flags)
{
    return audioReaderOpen(&audiof, name, flags);
}

int audiofCloseFile(int handle)
{
    return audioReaderCloseFile(&audiof, handle);
}

int audiofRead(int handle, void* buffer, unsigned int size)
{
    return audioReaderRead(&audiof, handle, buffer, size);
}

int audiofWrite(int, const void*, unsigned int)
{
    return audioReaderWrite(&audiof);
}

long audiofSeek(int handle, long offset, int whence)
{
    return audioReaderSeek(&audiof, handle, offset, whence);
}

long audiofTell(int handle)
{
    return audioReaderTell(&audiof, handle);
}

long audiofFileSize(int handle)
{
    return audioReaderFileSize(&audiof, handle);
}

} // namespace drovane
