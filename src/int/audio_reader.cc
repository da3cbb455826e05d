// Shared body of the two audio file readers: handles over a growable table of records, decoding
// compressed files on the fly.
#include "int/audio_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "int/memdbg.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Turns handles into open files for the sound code and hides whether bytes come straight from the
// file or out of a decoder. audioReaderOpen asks the query about compression, opens the file
// through the reader's ops and fills a record; later calls look that record up with recordFor. For
// compressed files size and position count decoded bytes, and moving backwards means rebuilding
// the decoder at the start of the file. The table is one heap block that can move when it grows,
// so a record pointer must not be kept across an open.
constexpr int kNameSize = 80;

// What decoderRead needs to reach the raw file; the decoder carries a pointer to it as its opaque
// data.
struct DecoderSource {
    const AudioFileOps* ops;
    void* file;
};

// The record of a handle the reader gave out and has not closed; null for anything else.
AudioFileRecord* recordFor(AudioReader* reader, int handle)
{
    // A handle is the table index plus one, so with count 3 the handles 1 to 3 pass. After
    // audioReaderClose the count is 0 and the null table is not touched.
    if (handle < 1 || handle > reader->count) {
        return nullptr;
    }
    AudioFileRecord* record = &reader->records[handle - 1];
    return (record->flags & AUDIO_FILE_IN_USE) != 0 ? record : nullptr;
}

// Fetches raw compressed bytes for the decoder. It bypasses audioReaderRead, so the record's
// position counts only decoded output.
int decoderRead(void* data, void* buffer, unsigned int size)
{
    auto* source = static_cast<DecoderSource*>(data);
    return source->ops->read(source->file, buffer, size);
}

// Creates the record's decoder on its open file; false when the stream is not one it can decode.
bool makeDecoder(AudioReader* reader, AudioFileRecord* record)
{
    auto* source = static_cast<DecoderSource*>(record->source);
    // After a rewind the source is still there and names the same file, so only the first call for
    // a record allocates one.
    if (source == nullptr) {
        source = static_cast<DecoderSource*>(mymalloc(sizeof(DecoderSource), __FILE__, __LINE__));
        source->ops = reader->ops;
        source->file = record->file;
        record->source = source;
    }
    int channels = 0;
    int rate = 0;
    int samples = 0;
    record->decoder = Create_AudioDecoder(decoderRead, source, &channels, &rate, &samples);
    if (record->decoder == nullptr) {
        return false;
    }
    record->channels = channels;
    record->sampleRate = rate;
    // A damaged header may claim far more samples than the file holds; reads and seeks stop at what it can hold,
    // so that they never decode silence for minutes.
    long length = reader->ops->length(record->file);
    long long most = length >= 0 ? AudioDecoder_MaxSamples(record->decoder, length) : samples;
    // Each sample takes two bytes: if the header claims 100000 samples but the file can hold only
    // 30000, size becomes 60000.
    record->size = static_cast<int>(std::min<long long>(samples, most) * 2);
    return true;
}

// Frees what the record owns except the file, which the caller closes. Zeroing clears the in-use
// flag, which makes the handle invalid and the slot free for the next open.
void releaseRecord(AudioFileRecord* record)
{
    AudioDecoder_Close(record->decoder);
    if (record->source != nullptr) {
        myfree(record->source, __FILE__, __LINE__);
    }
    std::memset(record, 0, sizeof(*record));
}

// Reads and drops count decoded bytes in pieces; stops early when the decoder runs dry.
void discard(AudioReader* reader, int handle, int count, int piece)
{
    // The piece size must not exceed this buffer. Dropping 10000 bytes in pieces of 4096 reads
    // 4096, 4096 and 1808, and each read moves the record's position along.
    char buffer[4096];
    while (count > 0) {
        int want = std::min(count, piece);
        int got = audioReaderRead(reader, handle, buffer, static_cast<unsigned int>(want));
        if (got <= 0) {
            break;
        }
        count -= got;
        if (got < want) {
            break;
        }
    }
}

} // namespace

bool defaultCompressionFunc(char* filePath)
{
    char* dot = std::strrchr(filePath, '.');
    if (dot != nullptr) {
        // The room left after the dot, counted from the full 80 bytes: with the dot at index 5, 74
        // bytes remain. A caller's buffer must therefore really be that long.
        size_t room = static_cast<size_t>(kNameSize) - static_cast<size_t>(dot + 1 - filePath);
        std::snprintf(dot + 1, room, "raw");
    }
    return false;
}

void audioReaderInit(AudioReader* reader, AudioQueryCompressedFunc query)
{
    // Drops the table of an earlier init, so records must be null or a live block on entry.
    audioReaderClose(reader);
    reader->query = query;
}

void audioReaderClose(AudioReader* reader)
{
    if (reader->records != nullptr) {
        myfree(reader->records, __FILE__, __LINE__);
    }
    reader->records = nullptr;
    reader->count = 0;
}

int audioReaderOpen(AudioReader* reader, const char* name, int flags)
{
    char path[kNameSize];
    // The query may rewrite the name, so it works on a local copy, cut to 79 characters. The
    // rewritten name is the one opened.
    std::snprintf(path, sizeof(path), "%s", name);
    bool compressed = reader->query != nullptr && reader->query(path);

    // Room for the longest mode, three characters and the terminator: flags 0x202 give "w+b".
    char mode[4] = {};
    if ((flags & 0x1) != 0) {
        std::strcpy(mode, "w");
    } else if ((flags & 0x2) != 0) {
        std::strcpy(mode, "w+");
    } else {
        std::strcpy(mode, "r");
    }
    if ((flags & 0x100) != 0) {
        std::strcat(mode, "t");
    } else if ((flags & 0x200) != 0) {
        std::strcat(mode, "b");
    }

    void* file = reader->ops->open(path, mode);
    if (file == nullptr) {
        if (reader->openFailMessage != nullptr) {
            debug_printf(reader->openFailMessage, path);
        }
        return -1;
    }

    int index;
    if (reader->count == 0) {
        if (reader->records == nullptr) {
            reader->records = static_cast<AudioFileRecord*>(mymalloc(sizeof(AudioFileRecord), __FILE__, __LINE__));
        }
        reader->count = 1;
        index = 0;
    } else {
        index = 0;
        // The first free slot is taken, so the number of a closed handle can be given out again:
        // with 1 and 3 in use, the next open returns 2.
        while (index < reader->count && (reader->records[index].flags & AUDIO_FILE_IN_USE) != 0) {
            index++;
        }
        if (index == reader->count) {
            reader->records = static_cast<AudioFileRecord*>(
                myrealloc(reader->records, sizeof(AudioFileRecord) * (reader->count + 1), __FILE__, __LINE__));
            reader->count++;
        }
    }

    AudioFileRecord* record = &reader->records[index];
    // New table memory is uninitialised, and makeDecoder relies on a null source to know that it
    // must allocate one.
    std::memset(record, 0, sizeof(*record));
    record->flags = AUDIO_FILE_IN_USE;
    record->file = file;
    if (compressed) {
        record->flags |= AUDIO_FILE_COMPRESSED;
        if (!makeDecoder(reader, record)) {
            // No handle goes out on this path, so nobody else could close the file later.
            reader->ops->close(file);
            releaseRecord(record);
            return -1;
        }
    } else {
        long length = reader->ops->length(file);
        record->size = static_cast<int>(std::clamp<long>(length, 0, 0x7FFFFFFF));
    }
    record->position = 0;
    return index + 1;
}

int audioReaderCloseFile(AudioReader* reader, int handle)
{
    AudioFileRecord* record = recordFor(reader, handle);
    if (record == nullptr) {
        return -1;
    }
    reader->ops->close(record->file);
    releaseRecord(record);
    return 0;
}

int audioReaderRead(AudioReader* reader, int handle, void* buffer, unsigned int size)
{
    AudioFileRecord* record = recordFor(reader, handle);
    if (record == nullptr) {
        return -1;
    }
    int got;
    if ((record->flags & AUDIO_FILE_COMPRESSED) != 0) {
        unsigned int left = static_cast<unsigned int>(std::max(0, record->size - record->position));
        // Keeps the decoder within the capped size: at position 59000 of 60000, a request for 4096
        // bytes becomes 1000.
        size = std::min(size, left);
        got = record->decoder != nullptr ? static_cast<int>(AudioDecoder_Read(record->decoder, buffer, size)) : 0;
    } else {
        got = reader->ops->read(record->file, buffer, size);
    }
    // An error or end of file leaves the position alone, and the result goes back to the caller
    // unchanged.
    if (got > 0) {
        record->position += got;
    }
    return got;
}

int audioReaderWrite(AudioReader* reader)
{
    debug_printf("%s", reader->writeMessage);
    return 0;
}

long audioReaderSeek(AudioReader* reader, int handle, long offset, int whence)
{
    AudioFileRecord* record = recordFor(reader, handle);
    if (record == nullptr) {
        return -1;
    }
    long target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = record->position + offset;
        break;
    case SEEK_END:
        target = record->size + offset;
        break;
    default:
        target = 0;
        break;
    }

    if ((record->flags & AUDIO_FILE_COMPRESSED) == 0) {
        return reader->ops->seek(record->file, offset, whence);
    }

    // Targets outside the decoded data land on the nearer end instead of failing.
    target = std::clamp<long>(target, 0, record->size);
    // Decoding only runs forward. Going from 50000 back to 20000 restarts the decoder at 0 and
    // then drops 20000 decoded bytes.
    if (target < record->position) {
        AudioDecoder_Close(record->decoder);
        record->decoder = nullptr;
        reader->ops->seek(record->file, 0, SEEK_SET);
        // Must be zero before discard runs, since its reads add to this value.
        record->position = 0;
        if (!makeDecoder(reader, record)) {
            // The file changed under us; reads now deliver nothing.
            record->size = 0;
            return -1;
        }
        if (target == 0) {
            return 0;
        }
        discard(reader, handle, static_cast<int>(target), 4096);
    } else if (target > record->position) {
        discard(reader, handle, static_cast<int>(target - record->position), 1024);
    }
    // The position actually reached, which falls short of the target if the decoder ran dry.
    return record->position;
}

long audioReaderTell(AudioReader* reader, int handle)
{
    AudioFileRecord* record = recordFor(reader, handle);
    return record != nullptr ? record->position : -1;
}

long audioReaderFileSize(AudioReader* reader, int handle)
{
    AudioFileRecord* record = recordFor(reader, handle);
    return record != nullptr ? record->size : -1;
}

} // namespace drovane
