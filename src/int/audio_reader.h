// Shared body of the two audio file readers (archive files and host files): handles over a growable
// table of records, decoding compressed files on the fly. Internal to audio.cc and audiof.cc.
#pragma once

#include "audio_decoder.h"

namespace drovane {

// Gets the file name in an 80-byte buffer, may rewrite it there, and tells whether the file is compressed.
using AudioQueryCompressedFunc = bool (*)(char* filePath);

// The file layer of one reader.
struct AudioFileOps {
    void* (*open)(const char* name, const char* mode);
    int (*close)(void* file);
    // Bytes read, 0 at the end.
    int (*read)(void* file, void* buffer, unsigned int size);
    long (*seek)(void* file, long offset, int whence);
    long (*length)(void* file);
};

enum {
    AUDIO_FILE_IN_USE = 0x1,
    AUDIO_FILE_COMPRESSED = 0x2,
};

struct AudioFileRecord {
    int flags;
    void* file;
    AudioDecoder* decoder;
    int size;
    int sampleRate;
    int channels;
    int position;
    // The decoder's read source, on the heap because the table moves when it grows.
    void* source;
};

struct AudioReader {
    AudioFileRecord* records;
    int count;
    AudioQueryCompressedFunc query;
    const AudioFileOps* ops;
    // Logged with the name when an open fails; null for none.
    const char* openFailMessage;
    const char* writeMessage;
};

void audioReaderInit(AudioReader* reader, AudioQueryCompressedFunc query);
void audioReaderClose(AudioReader* reader);
int audioReaderOpen(AudioReader* reader, const char* name, int flags);
int audioReaderCloseFile(AudioReader* reader, int handle);
int audioReaderRead(AudioReader* reader, int handle, void* buffer, unsigned int size);
int audioReaderWrite(AudioReader* reader);
long audioReaderSeek(AudioReader* reader, int handle, long offset, int whence);
long audioReaderTell(AudioReader* reader, int handle);
long audioReaderFileSize(AudioReader* reader, int handle);

// Replaces what follows the last "." of the name by "raw" and answers not compressed.
bool defaultCompressionFunc(char* filePath);

} // namespace drovane
