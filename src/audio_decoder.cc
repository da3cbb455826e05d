// Decoder of compressed ".ACM" audio: bit unpacking of the column codings and the inverse filter.
#include "audio_decoder.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace drovane {

namespace {

// Turns a packed bit stream into 16-bit samples, one block at a time. Create_AudioDecoder parses
// the header through getBits and sizes the buffers; AudioDecoder_Read then calls decodeBlock
// whenever the current block is used up. decodeBlock sets the scale table, lets a reader from
// ReadBand_tbl fill each column, and runs inverseFilter over the rows, with carries that link one
// block to the next. Decoders share one scale table without a lock, so calls on different decoders
// must not overlap.
constexpr int kInputSize = 512;

} // namespace

// Created zeroed by calloc: the first getBits therefore finds no input and refills, and
// releaseDecoder can free a half-built object because its unset pointers are null.
struct AudioDecoder {
    AudioDecoderReadFunc readFunc;
    void* readData;

    uint8_t* input;
    int inputSize;
    int inputPos;
    int inputLeft;

    // Wider than the stream's 32-bit buffer so that a 32-bit header field fits after a partial byte.
    uint64_t bits;
    // Unread bits held in bits, lowest first. Everything above this count is 0, which lets
    // needBits add a byte with a plain OR.
    int bitCount;

    int levels;
    int columns;
    int rows;
    int blockSize;

    // First-level carries are kept to 16 bits; the further levels keep 32.
    int16_t* carry16;
    // Carries of the later levels laid end to end, 2 * w values for each width w.
    int32_t* carry32;
    // One block stored row by row. The column readers fill it, and the filter then rewrites it in
    // place as samples in playing order.
    int32_t* block;

    int stepCount;
    int stepSize;

    int channels;
    int sampleRate;

    // Samples the header promised that no decoded block covers yet; those still unread in the
    // current block are counted by blockLeft.
    int64_t samplesLeft;
    int outPos;
    int blockLeft;
};

namespace {

// Includes a decoder still under construction, so a failed creation must go through releaseDecoder
// to balance it.
int gDecoderCount = 0;
int16_t* gScaleTable = nullptr;
// Points at the middle of the table, so indices run from -32768 to 32767.
int16_t* gScale0 = nullptr;
// What the table holds now: streams tend to keep one scale from block to block, and filling up to 65,536
// entries for a block of a few dozen samples would cost more than decoding it.
int gScaleBits = -1;
int gScaleStep = 0;

// Digits of packed codes, lowest digit first. A 5-bit field has 32 codes for 27 digit groups, and
// a 7-bit field 128 for 125 or 121; the spare entries stay zero, so any code read from the stream
// has an entry.
struct PackTables {
    std::array<std::array<uint8_t, 3>, 32> pack3_3{};
    std::array<std::array<uint8_t, 3>, 128> pack5_3{};
    std::array<std::array<uint8_t, 2>, 128> pack11_2{};
};

constexpr PackTables makePackTables()
{
    PackTables t;
    for (int v = 0; v < 27; v++) {
        // Code 14 gives 14 % 3 = 2, 14 / 3 % 3 = 1 and 14 / 9 = 1, which read19 turns into indices
        // 1, 0 and 0.
        t.pack3_3[v] = {uint8_t(v % 3), uint8_t(v / 3 % 3), uint8_t(v / 9)};
    }
    for (int v = 0; v < 125; v++) {
        t.pack5_3[v] = {uint8_t(v % 5), uint8_t(v / 5 % 5), uint8_t(v / 25)};
    }
    for (int v = 0; v < 121; v++) {
        t.pack11_2[v] = {uint8_t(v % 11), uint8_t(v / 11)};
    }
    return t;
}

constexpr PackTables kPack = makePackTables();

// Refills the input buffer; a stream that has ended reads as zero bytes.
void refillInput(AudioDecoder* d)
{
    int got = d->readFunc(d->readData, d->input, static_cast<unsigned>(d->inputSize));
    if (got <= 0) {
        // An end or a failure is served as a full buffer of zeros, so getBits needs no error path.
        // A block read from zero bits has scale step 0 and coding 0 for its columns.
        std::memset(d->input, 0, d->inputSize);
        got = d->inputSize;
    } else if (got > d->inputSize) {
        // Caps a count larger than the request, so that needBits cannot index past the buffer.
        got = d->inputSize;
    }
    d->inputPos = 0;
    d->inputLeft = got;
}

// Stops as soon as n bits are held, so at most 7 bits are left over between reads and a 32-bit
// request needs no more than 39.
inline void needBits(AudioDecoder* d, int n)
{
    while (d->bitCount < n) {
        if (d->inputLeft == 0) {
            refillInput(d);
        }
        d->bits |= static_cast<uint64_t>(d->input[d->inputPos++]) << d->bitCount;
        d->inputLeft--;
        d->bitCount += 8;
    }
}

// Takes the lowest n bits, so the first byte of a field is its least significant: bytes 0x34, 0x12
// read as 16 bits give 0x1234. The mask is built in 64 bits because n may be 32.
inline unsigned getBits(AudioDecoder* d, int n)
{
    needBits(d, n);
    unsigned value = static_cast<unsigned>(d->bits & ((uint64_t(1) << n) - 1));
    d->bits >>= n;
    d->bitCount -= n;
    return value;
}

inline int scale(int index)
{
    return gScale0[index];
}

// Column reader: fills rows of column col; false stops decoding (invalid coding).
using ReadBandFunc = bool (*)(AudioDecoder* d, int k, int col);

inline void put(AudioDecoder* d, int row, int col, int value)
{
    d->block[row * d->columns + col] = value;
}

// Fills the table slots of undefined codings; its false passes through decodeBlock and ends the
// read.
bool readInvalid(AudioDecoder*, int, int)
{
    return false;
}

bool readZero(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r++) {
        put(d, r, col, 0);
    }
    return true;
}

// Plain k-bit values, shifted to be centred on zero: k = 3 turns 0..7 into indices -4..3. The
// widest, k = 16, spans -32768..32767, exactly the scale table.
bool readLinear(AudioDecoder* d, int k, int col)
{
    int middle = 1 << (k - 1);
    for (int r = 0; r < d->rows; r++) {
        put(d, r, col, scale(static_cast<int>(getBits(d, k)) - middle));
    }
    return true;
}

inline int plusMinusOne(AudioDecoder* d)
{
    return getBits(d, 1) ? scale(1) : scale(-1);
}

// Prefix code: 0 is two zero rows, 10 is one zero row, and 11 plus a sign bit is index +1 or -1.
bool read17(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r++) {
        if (getBits(d, 1) == 0) {
            put(d, r, col, 0);
            // The inner increment consumes the second row of the pair. On the last row there is
            // none, and the second zero is dropped.
            if (++r < d->rows) {
                put(d, r, col, 0);
            }
        } else if (getBits(d, 1) == 0) {
            put(d, r, col, 0);
        } else {
            put(d, r, col, plusMinusOne(d));
        }
    }
    return true;
}

// Code 0 is a zero row; 1 plus a sign bit is index +1 or -1.
bool read18(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r++) {
        put(d, r, col, getBits(d, 1) == 0 ? 0 : plusMinusOne(d));
    }
    return true;
}

// Each 5-bit code carries three rows as base-3 digits, lowered by 1 to -1..1. With a row count not
// divisible by 3, the surplus digits of the last code are read but not stored.
bool read19(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r += 3) {
        const auto& digits = kPack.pack3_3[getBits(d, 5)];
        for (int i = 0; i < 3 && r + i < d->rows; i++) {
            put(d, r + i, col, scale(digits[i] - 1));
        }
    }
    return true;
}

// Index 2, 1, -1, -2 for (high, low) = (1, 1), (1, 0), (0, 1), (0, 0).
inline int twoBitValue(unsigned low, unsigned high)
{
    if (high) {
        return scale(low ? 2 : 1);
    }
    return scale(low ? -1 : -2);
}

// As read17, but 11 is followed by two bits that choose -2, -1, 1 or 2.
bool read20(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r++) {
        if (getBits(d, 1) == 0) {
            put(d, r, col, 0);
            if (++r < d->rows) {
                put(d, r, col, 0);
            }
        } else if (getBits(d, 1) == 0) {
            put(d, r, col, 0);
        } else {
            unsigned b2 = getBits(d, 1);
            unsigned b3 = getBits(d, 1);
            put(d, r, col, twoBitValue(b2, b3));
        }
    }
    return true;
}

bool read21(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r++) {
        if (getBits(d, 1) == 0) {
            put(d, r, col, 0);
        } else {
            unsigned b1 = getBits(d, 1);
            unsigned b2 = getBits(d, 1);
            put(d, r, col, twoBitValue(b1, b2));
        }
    }
    return true;
}

// Each 7-bit code carries three rows as base-5 digits, lowered by 2 to -2..2.
bool read22(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r += 3) {
        const auto& digits = kPack.pack5_3[getBits(d, 7)];
        for (int i = 0; i < 3 && r + i < d->rows; i++) {
            put(d, r + i, col, scale(digits[i] - 2));
        }
    }
    return true;
}

// Index -3, -2, +2, +3 for (first, second) = (0, 0), (1, 0), (0, 1), (1, 1).
inline int threeValue(unsigned first, unsigned second)
{
    if (second) {
        return scale(first ? 3 : 2);
    }
    return scale(first ? -2 : -3);
}

// Prefix code: 0 is two zero rows, 10 one zero row, 110 plus a sign bit is +1 or -1, and 111 plus
// two bits is -3, -2, 2 or 3.
bool read23(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r++) {
        if (getBits(d, 1) == 0) {
            put(d, r, col, 0);
            if (++r < d->rows) {
                put(d, r, col, 0);
            }
        } else if (getBits(d, 1) == 0) {
            put(d, r, col, 0);
        } else if (getBits(d, 1) == 0) {
            put(d, r, col, plusMinusOne(d));
        } else {
            unsigned b3 = getBits(d, 1);
            unsigned b4 = getBits(d, 1);
            put(d, r, col, threeValue(b3, b4));
        }
    }
    return true;
}

// As read23 without the code for a pair of zeros: 0 is one zero row, 10 leads to +1 or -1, and 11
// to the larger values.
bool read24(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r++) {
        if (getBits(d, 1) == 0) {
            put(d, r, col, 0);
        } else if (getBits(d, 1) == 0) {
            put(d, r, col, plusMinusOne(d));
        } else {
            unsigned b2 = getBits(d, 1);
            unsigned b3 = getBits(d, 1);
            put(d, r, col, threeValue(b2, b3));
        }
    }
    return true;
}

// Maps 0..3 to -4..-1 and 4..7 to 1..4. Index 0 is skipped because the callers have a shorter code
// for zero.
inline int fourValue(unsigned t)
{
    return scale(t < 4 ? static_cast<int>(t) - 4 : static_cast<int>(t) - 3);
}

bool read26(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r++) {
        if (getBits(d, 1) == 0) {
            put(d, r, col, 0);
            if (++r < d->rows) {
                put(d, r, col, 0);
            }
        } else if (getBits(d, 1) == 0) {
            put(d, r, col, 0);
        } else {
            put(d, r, col, fourValue(getBits(d, 3)));
        }
    }
    return true;
}

bool read27(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r++) {
        put(d, r, col, getBits(d, 1) == 0 ? 0 : fourValue(getBits(d, 3)));
    }
    return true;
}

// Each 7-bit code carries two rows as base-11 digits, lowered by 5: code 38 is digits 5 and 3, so
// indices 0 and -2.
bool read29(AudioDecoder* d, int, int col)
{
    for (int r = 0; r < d->rows; r += 2) {
        const auto& digits = kPack.pack11_2[getBits(d, 7)];
        for (int i = 0; i < 2 && r + i < d->rows; i++) {
            put(d, r + i, col, scale(digits[i] - 5));
        }
    }
    return true;
}

// Indexed by a column's 5-bit coding, so the 32 entries cover every value read. Codings 3 to 16
// share readLinear, which takes the coding itself as its bit width.
constexpr ReadBandFunc ReadBand_tbl[32] = {
    readZero, readInvalid, readInvalid, readLinear, readLinear, readLinear, readLinear, readLinear,
    readLinear, readLinear, readLinear, readLinear, readLinear, readLinear, readLinear, readLinear,
    readLinear, read17, read18, read19, read20, read21, read22, read23,
    read24, readInvalid, read26, read27, readInvalid, read29, readInvalid, readInvalid,
};

// One level of the inverse filter over a grid of h rows of w values.
template <typename Carry>
void filterLevel(int32_t* grid, int h, int w, Carry* carry)
{
    // Columns are filtered independently, two rows at a time, from the two previous inputs a and
    // b. With zero carries, the pair 10, 4 becomes 10, 16; the next pair 1, 2 becomes 10 + 8 + 1 =
    // 19 and 2 - 4 - 2 = -4.
    for (int j = 0; j < w; j++) {
        int32_t a = carry[2 * j];
        int32_t b = carry[2 * j + 1];
        int32_t* p = grid + j;
        for (int i = 0; i < h / 2; i++) {
            int32_t x = p[0];
            int32_t y = p[w];
            // Wrapping arithmetic: hostile streams may overflow, well-formed ones never do.
            p[0] = static_cast<int32_t>(static_cast<uint32_t>(a) + 2u * static_cast<uint32_t>(b) + static_cast<uint32_t>(x));
            p[w] = static_cast<int32_t>(2u * static_cast<uint32_t>(x) - static_cast<uint32_t>(b) - static_cast<uint32_t>(y));
            a = x;
            b = y;
            p += 2 * w;
        }
        // The last two inputs, not outputs, are kept, so the next chunk or block continues as if
        // the rows had not been split.
        carry[2 * j] = static_cast<Carry>(a);
        carry[2 * j + 1] = static_cast<Carry>(b);
    }
}

// Works through the block in chunks of stepCount rows. Each level halves the width and doubles the
// row count over the same memory, until the width is 1 and the chunk is one run of samples.
void inverseFilter(AudioDecoder* d)
{
    for (int row = 0; row < d->rows; row += d->stepCount) {
        int n = d->rows - row < d->stepCount ? d->rows - row : d->stepCount;
        int32_t* chunk = d->block + row * d->columns;
        int w = d->columns / 2;
        int h = 2 * n;
        filterLevel(chunk, h, w, d->carry16);
        // Must stay between the first level and the rest: the later levels and their 32-bit
        // carries see the added 1, while the 16-bit carries do not.
        for (int r = 0; r < h; r++) {
            chunk[r * w] = static_cast<int32_t>(static_cast<uint32_t>(chunk[r * w]) + 1u);
        }
        int32_t* carry = d->carry32;
        while (w > 1) {
            w /= 2;
            h *= 2;
            filterLevel(chunk, h, w, carry);
            carry += 2 * w;
        }
    }
}

// Decodes the next block; false when an invalid coding stops it.
bool decodeBlock(AudioDecoder* d)
{
    int p = static_cast<int>(getBits(d, 4));
    int s = static_cast<int>(getBits(d, 16));
    // The table may have been filled by another decoder, so the test is against its present
    // contents, not this decoder's last block.
    if (p != gScaleBits || s != gScaleStep) {
        int count = 1 << p;
        for (int i = 0; i < count; i++) {
            // The largest product, 32768 * 65535 = 2147450880 in the loop below, still fits an
            // int; the cast then keeps its low 16 bits.
            gScale0[i] = static_cast<int16_t>(i * s);
        }
        for (int i = 1; i <= count; i++) {
            gScale0[-i] = static_cast<int16_t>(-i * s);
        }
        // A damaged block may read past its own range: it finds zeros there, as in a fresh table, never what a
        // larger scale left, so that a stream decodes alike whatever was decoded before it.
        int stale = gScaleBits > p ? 1 << gScaleBits : 0;
        // Going from 3 bits to 2 clears indices 4..7 and -5..-8.
        for (int i = count; i < stale; i++) {
            gScale0[i] = 0;
            gScale0[-i - 1] = 0;
        }
        gScaleBits = p;
        gScaleStep = s;
    }

    for (int c = 0; c < d->columns; c++) {
        int k = static_cast<int>(getBits(d, 5));
        // Leaves blockLeft at 0, so nothing of the half-read block is handed out.
        if (!ReadBand_tbl[k](d, k, c)) {
            return false;
        }
    }

    if (d->levels > 0) {
        inverseFilter(d);
    }

    // The last block may be longer than what remains: 100 samples in blocks of 64 give 64, then 36
    // - 64 = -28, so blockLeft becomes 36.
    d->samplesLeft -= d->blockSize;
    if (d->samplesLeft < 0) {
        d->blockLeft = static_cast<int>(d->samplesLeft + d->blockSize);
        d->samplesLeft = 0;
    } else {
        d->blockLeft = d->blockSize;
    }
    d->outPos = 0;
    return true;
}

void releaseDecoder(AudioDecoder* d)
{
    std::free(d->input);
    std::free(d->carry16);
    std::free(d->carry32);
    std::free(d->block);
    std::free(d);
    if (--gDecoderCount == 0) {
        std::free(gScaleTable);
        gScaleTable = nullptr;
        gScale0 = nullptr;
    }
}

} // namespace

AudioDecoder* Create_AudioDecoder(AudioDecoderReadFunc readFunc, void* data, int* channels, int* sampleRate,
    int* sampleCount)
{
    *channels = 0;
    *sampleRate = 0;
    *sampleCount = 0;

    auto* d = static_cast<AudioDecoder*>(std::calloc(1, sizeof(AudioDecoder)));
    if (d == nullptr) {
        return nullptr;
    }
    // Counted before anything can fail, since releaseDecoder lowers the count on the error paths
    // below.
    gDecoderCount++;
    d->readFunc = readFunc;
    d->readData = data;
    d->inputSize = kInputSize;
    d->input = static_cast<uint8_t*>(std::malloc(kInputSize));
    if (d->input == nullptr) {
        releaseDecoder(d);
        return nullptr;
    }

    unsigned magic = getBits(d, 24);
    unsigned version = getBits(d, 8);
    unsigned total = getBits(d, 32);
    int ch = static_cast<int>(getBits(d, 16));
    int rate = static_cast<int>(getBits(d, 16));
    int levels = static_cast<int>(getBits(d, 4));
    int rows = static_cast<int>(getBits(d, 12));
    int columns = 1 << levels;
    // Zero rows would make an empty block, and AudioDecoder_Read would loop without using up
    // samplesLeft.
    if (magic != 0x032897 || version != 1 || rows == 0 || total > kAudioDecoderMaxSamples
        || rows * columns > kAudioDecoderMaxBlock) {
        releaseDecoder(d);
        return nullptr;
    }

    d->levels = levels;
    d->columns = columns;
    d->rows = rows;
    d->blockSize = rows * columns;
    if (levels == 0) {
        d->stepCount = 2046;
        d->stepSize = 2046;
    } else {
        int m = 2048 / columns;
        // Rows per chunk: 64 columns give 2048 / 64 - 2 = 30, and 1024 or more give 1.
        d->stepCount = m < 3 ? 1 : m - 2;
        d->stepSize = d->stepCount * columns;
        d->carry16 = static_cast<int16_t*>(std::calloc(columns, sizeof(int16_t)));
        // For 8 columns the later widths are 2 and 1, needing 4 + 2 = 6 values, which is columns -
        // 2. Two columns need none, and the 1 avoids a zero-sized request that may return null.
        d->carry32 = static_cast<int32_t*>(std::calloc(columns > 2 ? columns - 2 : 1, sizeof(int32_t)));
        if (d->carry16 == nullptr || d->carry32 == nullptr) {
            releaseDecoder(d);
            return nullptr;
        }
    }
    d->block = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * d->blockSize));
    if (d->block == nullptr) {
        releaseDecoder(d);
        return nullptr;
    }

    if (gDecoderCount == 1 && gScaleTable == nullptr) {
        // Cleared, so that a stream using entries its block did not refill reads zeros, not garbage.
        gScaleTable = static_cast<int16_t*>(std::calloc(65536, sizeof(int16_t)));
        if (gScaleTable == nullptr) {
            releaseDecoder(d);
            return nullptr;
        }
        gScale0 = gScaleTable + 32768;
        // No block has a scale size of -1, so the first one is sure to fill the new table.
        gScaleBits = -1;
    }

    d->channels = ch;
    d->sampleRate = rate;
    d->samplesLeft = total;
    d->blockLeft = 0;

    *channels = ch;
    *sampleRate = rate;
    *sampleCount = static_cast<int>(total);
    return d;
}

size_t AudioDecoder_Read(AudioDecoder* d, void* buffer, size_t size)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t written = 0;
    // Whole samples only: an odd count stops one byte short.
    while (written + 2 <= size) {
        if (d->blockLeft == 0) {
            if (d->samplesLeft == 0) {
                break;
            }
            if (!decodeBlock(d)) {
                break;
            }
            // Goes back to the loop test with the new block in place.
            continue;
        }
        // Takes out the filter's gain, one bit for each level.
        auto sample = static_cast<int16_t>(d->block[d->outPos++] >> d->levels);
        // Copied bytewise because the caller's buffer need not be aligned for 16-bit access.
        std::memcpy(out + written, &sample, 2);
        written += 2;
        d->blockLeft--;
    }
    return written;
}

long long AudioDecoder_MaxSamples(const AudioDecoder* d, long long streamBytes)
{
    constexpr long long kHeaderBytes = 14;
    // The header fields add up to 112 bits, or 14 bytes.
    long long bits = (streamBytes > kHeaderBytes ? streamBytes - kHeaderBytes : 0) * 8;
    // 4 bits of scale size, 16 of scale step, then 5 bits of coding for each column (coding 0 reads no more).
    long long blockBits = 20 + 5LL * d->columns;
    // With 64 columns and 10 rows, 1014 bytes leave 8000 bits; at 340 bits a block that is 23
    // blocks, plus one, so 24 * 640 = 15360 samples.
    return (bits / blockBits + 1) * d->blockSize;
}

void AudioDecoder_Close(AudioDecoder* decoder)
{
    if (decoder != nullptr) {
        releaseDecoder(decoder);
    }
}

int AudioDecoder_count()
{
    return gDecoderCount;
}

} // namespace drovane
