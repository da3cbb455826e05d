// Sound file callbacks over the archive database: compressed files read as their decoded samples.
#include "int/audio.h"

#include "int/sound.h"
#include "plib/db/db.h"

namespace drovane {

namespace {

// Connects the shared audio reader to the archive database. Small adapters give the db_ calls the
// signatures AudioFileOps wants, and one static reader holds the table of open files. initAudio
// empties that table and registers the public callbacks with the sound code; each callback then
// forwards to the reader with this one instance, so its handles mean nothing to the reader over
// host files.
void* dbOpen(const char* name, const char* mode)
{
    return db_fopen(name, mode);
}

int dbClose(void* file)
{
    return db_fclose(static_cast<DB_FILE*>(file));
}

int dbRead(void* file, void* buffer, unsigned int size)
{
    // An element size of 1 makes the returned count a byte count, which is what the reader adds to
    // its position.
    return static_cast<int>(db_fread(buffer, 1, size, static_cast<DB_FILE*>(file)));
}

long dbSeek(void* file, long offset, int whence)
{
    return db_fseek(static_cast<DB_FILE*>(file), offset, whence);
}

long dbLength(void* file)
{
    return db_filelength(static_cast<DB_FILE*>(file));
}

const AudioFileOps kDbOps = {dbOpen, dbClose, dbRead, dbSeek, dbLength};

// Usable even before initAudio: the table is allocated by the first open, and the default query
// answers not compressed.
AudioReader audio = {nullptr, 0, defaultCompressionFunc, &kDbOps, "AudioOpen: Couldn't open %s for read\n",
    "AudioWrite shouldn't be ever called\n"};

} // namespace

int initAudio(AudioQueryCompressedFunc query)
{
    audioReaderInit(&audio, query);
    return soundSetDefaultFileIO(audioOpen, audioCloseFile, audioRead, audioWrite, audioSeek, audioTell,
        audioFileSize);
}

void audioClose()
{
    audioReaderClose(&audio);
}

int audioOpen(const char* name, int flags)
{
    return audioReaderOpen(&audio, name, flags);
}

int audioCloseFile(int handle)
{
    return audioReaderCloseFile(&audio, handle);
}

int audioRead(int handle, void* buffer, unsigned int size)
{
    return audioReaderRead(&audio, handle, buffer, size);
}

int audioWrite(int, const void*, unsigned int)
{
    return audioReaderWrite(&audio);
}

long audioSeek(int handle, long offset, int whence)
{
    return audioReaderSeek(&audio, handle, offset, whence);
}

long audioTell(int handle)
{
    return audioReaderTell(&audio, handle);
}

long audioFileSize(int handle)
{
    return audioReaderFileSize(&audio, handle);
}

} // namespace drovane
