// Writer of small ".ACM" files: the forward transform of the decoder's inverse filter and the column codings.
#include "support/acm_writer.h"

#include <algorithm>
#include <cstdlib>

namespace drovane::test {

// Produces ACM audio data for tests, writing bits from the lowest upward. One encoder turns
// samples into coefficients by undoing the decoder's filter; the other takes coefficients as given
// and runs the filter forward to predict the decoded samples. Both cut the data into blocks whose
// columns are coded one after another, and both carry filter state from block to block, so blocks
// must be handled in order. A value that does not fit its coding makes the encoder return an empty
// result.
void AcmBitWriter::put(uint32_t value, int n)
{
    for (int i = 0; i < n; i++) {
        // A new byte is opened when the previous one is full, so the last byte may be partly used,
        // with zeros in its upper bits.
        if (count_ % 8 == 0) {
            data_.push_back(0);
        }
        if ((value >> i) & 1) {
            data_.back() |= static_cast<uint8_t>(1u << (count_ % 8));
        }
        count_++;
    }
}

std::vector<uint8_t> AcmBitWriter::bytes() const
{
    return data_;
}

// The fields take 112 bits, so the blocks start at byte 14. A value wider than its field loses its
// upper bits.
void acm_put_header(AcmBitWriter& w, uint32_t totalSamples, int channels, int rate, int levels, int rows)
{
    w.put(0x032897, 24);
    w.put(1, 8);
    w.put(totalSamples, 32);
    w.put(static_cast<uint32_t>(channels), 16);
    w.put(static_cast<uint32_t>(rate), 16);
    w.put(static_cast<uint32_t>(levels), 4);
    w.put(static_cast<uint32_t>(rows), 12);
}

namespace {

bool fits(const std::vector<int>& values, int lo, int hi)
{
    return std::all_of(values.begin(), values.end(), [&](int v) { return v >= lo && v <= hi; });
}

// Sign bit of the "+-1 by b" form.
void putPlusMinusOne(AcmBitWriter& w, int v)
{
    w.put(v > 0 ? 1 : 0, 1);
}

// (low, high) bits of index 2, 1, -1, -2.
void putTwoBit(AcmBitWriter& w, int v, bool lowFirst)
{
    unsigned high = v > 0 ? 1 : 0;
    unsigned low = (v == 2 || v == -1) ? 1 : 0;
    if (lowFirst) {
        w.put(low, 1);
        w.put(high, 1);
    } else {
        w.put(high, 1);
        w.put(low, 1);
    }
}

// (first, second) bits of index -3, -2, +2, +3.
void putThree(AcmBitWriter& w, int v)
{
    w.put((v == -2 || v == 3) ? 1 : 0, 1);
    w.put(v > 0 ? 1 : 0, 1);
}

// Maps -4..-1 to 0..3 and 1..4 to 4..7. Zero would get 3, the code of -1, so callers must code it
// separately.
unsigned fourCode(int v)
{
    return static_cast<unsigned>(v < 0 ? v + 4 : v + 3);
}

// Digits of consecutive values packed in a base, lowest first; missing rows pad with value 0.
void putPacked(AcmBitWriter& w, const std::vector<int>& values, int per, int base, int offset, int bits)
{
    for (size_t r = 0; r < values.size(); r += per) {
        unsigned code = 0;
        unsigned mul = 1;
        for (int i = 0; i < per; i++) {
            int v = r + i < values.size() ? values[r + i] : 0;
            // In base 3 with offset 1 the values 1, -1, 0 become the digits 2, 0, 1 and the code 2
            // + 0 + 9 = 11. The largest codes, 26, 124 and 120 for bases 3, 5 and 11, fit their 5
            // or 7 bits.
            code += static_cast<unsigned>(v + offset) * mul;
            mul *= base;
        }
        w.put(code, bits);
    }
}

// Codings that write "0" for two zeros: pair up zero runs where possible.
template <typename Other>
void putPairZeros(AcmBitWriter& w, const std::vector<int>& values, Other other)
{
    for (size_t r = 0; r < values.size(); r++) {
        // A zero in the last row also takes the short form, as there is no partner left to code.
        // For 0, 0, 0, 5 the first two share one bit, the third is written as 1, 0, and the 5
        // follows after 1, 1.
        if (values[r] == 0 && (r + 1 == values.size() || values[r + 1] == 0)) {
            w.put(0, 1);
            r++;
        } else if (values[r] == 0) {
            w.put(1, 1);
            w.put(0, 1);
        } else {
            w.put(1, 1);
            w.put(1, 1);
            other(values[r]);
        }
    }
}

} // namespace

// The range is checked before the first bit goes out, so a refused column adds nothing to the
// stream. Numbers without a branch, such as 1, 2, 25 and 28, are refused as well.
bool acm_put_column(AcmBitWriter& w, int k, const std::vector<int>& values)
{
    if (k == 0) {
        if (!fits(values, 0, 0)) {
            return false;
        }
    } else if (k >= 3 && k <= 16) {
        // The values are shifted to start at 0: for k = 3 the range is -4..3, with -4 written as 0
        // and 3 as 7.
        int middle = 1 << (k - 1);
        if (!fits(values, -middle, middle - 1)) {
            return false;
        }
        for (int v : values) {
            w.put(static_cast<uint32_t>(v + middle), k);
        }
    } else if (k == 17) {
        if (!fits(values, -1, 1)) {
            return false;
        }
        putPairZeros(w, values, [&](int v) { putPlusMinusOne(w, v); });
    } else if (k == 18) {
        if (!fits(values, -1, 1)) {
            return false;
        }
        for (int v : values) {
            w.put(v == 0 ? 0 : 1, 1);
            if (v != 0) {
                putPlusMinusOne(w, v);
            }
        }
    } else if (k == 19) {
        if (!fits(values, -1, 1)) {
            return false;
        }
        putPacked(w, values, 3, 3, 1, 5);
    } else if (k == 20) {
        if (!fits(values, -2, 2)) {
            return false;
        }
        putPairZeros(w, values, [&](int v) { putTwoBit(w, v, true); });
    } else if (k == 21) {
        if (!fits(values, -2, 2)) {
            return false;
        }
        for (int v : values) {
            w.put(v == 0 ? 0 : 1, 1);
            if (v != 0) {
                putTwoBit(w, v, true);
            }
        }
    } else if (k == 22) {
        if (!fits(values, -2, 2)) {
            return false;
        }
        putPacked(w, values, 3, 5, 2, 7);
    } else if (k == 23) {
        if (!fits(values, -3, 3)) {
            return false;
        }
        putPairZeros(w, values, [&](int v) {
            // The bit after the non-zero mark separates 1 and -1, which need just a sign, from the
            // larger values, which need two more bits.
            if (std::abs(v) == 1) {
                w.put(0, 1);
                putPlusMinusOne(w, v);
            } else {
                w.put(1, 1);
                putThree(w, v);
            }
        });
    } else if (k == 24) {
        if (!fits(values, -3, 3)) {
            return false;
        }
        for (int v : values) {
            if (v == 0) {
                w.put(0, 1);
            } else if (std::abs(v) == 1) {
                w.put(1, 1);
                w.put(0, 1);
                putPlusMinusOne(w, v);
            } else {
                w.put(1, 1);
                w.put(1, 1);
                putThree(w, v);
            }
        }
    } else if (k == 26) {
        if (!fits(values, -4, 4)) {
            return false;
        }
        putPairZeros(w, values, [&](int v) { w.put(fourCode(v), 3); });
    } else if (k == 27) {
        if (!fits(values, -4, 4)) {
            return false;
        }
        for (int v : values) {
            w.put(v == 0 ? 0 : 1, 1);
            if (v != 0) {
                w.put(fourCode(v), 3);
            }
        }
    } else if (k == 29) {
        if (!fits(values, -5, 5)) {
            return false;
        }
        putPacked(w, values, 2, 11, 5, 7);
    } else {
        return false;
    }
    return true;
}

namespace {

// Chooses by the largest magnitude and does not compare bit counts. Above 5 it takes the narrowest
// plain width that holds the values: 8 needs k = 5, but -8 still fits k = 4. The result is -1 when
// 16 bits are not enough.
int cheapestCoding(const std::vector<int>& values)
{
    int m = 0;
    for (int v : values) {
        m = std::max(m, std::abs(v));
    }
    if (m == 0) {
        return 0;
    }
    if (m <= 1) {
        return 17;
    }
    if (m <= 2) {
        return 20;
    }
    if (m <= 3) {
        return 23;
    }
    if (m <= 4) {
        return 26;
    }
    if (m <= 5) {
        return 29;
    }
    for (int k = 3; k <= 16; k++) {
        if (fits(values, -(1 << (k - 1)), (1 << (k - 1)) - 1)) {
            return k;
        }
    }
    return -1;
}

// Undoes one filter level in place, with wrapping 32-bit arithmetic exactly as the decoder wraps.
template <typename Carry>
void undoLevel(uint32_t* grid, int h, int w, Carry* carry)
{
    // Each column keeps two carries, the last pair of recovered values from the previous chunk.
    for (int j = 0; j < w; j++) {
        uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(carry[2 * j]));
        uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(carry[2 * j + 1]));
        uint32_t* p = grid + j;
        for (int i = 0; i < h / 2; i++) {
            // Solves the two equations of applyLevel; x must come first because y depends on it.
            // With a = 1, b = 2 the inputs 10 and 3 were filtered to 15 and 15, and here 15 - 1 -
            // 4 = 10 and 20 - 2 - 15 = 3 bring them back.
            uint32_t x = p[0] - a - 2u * b;
            uint32_t y = 2u * x - b - p[w];
            p[0] = x;
            p[w] = y;
            a = x;
            b = y;
            p += 2 * w;
        }
        // With a 16-bit carry the upper half is lost here, and the next chunk starts from the
        // narrowed value. Both directions must narrow at the same place or they stop being
        // inverses.
        carry[2 * j] = static_cast<Carry>(static_cast<int32_t>(a));
        carry[2 * j + 1] = static_cast<Carry>(static_cast<int32_t>(b));
    }
}

// Runs one level forward in place on pairs of rows, so h has to be even. The unsigned type keeps
// overflow well defined. The carries hold the unfiltered inputs, not the results.
template <typename Carry>
void applyLevel(uint32_t* grid, int h, int w, Carry* carry)
{
    for (int j = 0; j < w; j++) {
        uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(carry[2 * j]));
        uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(carry[2 * j + 1]));
        uint32_t* p = grid + j;
        for (int i = 0; i < h / 2; i++) {
            uint32_t x = p[0];
            uint32_t y = p[w];
            p[0] = a + 2u * b + x;
            p[w] = 2u * x - b - y;
            a = x;
            b = y;
            p += 2 * w;
        }
        carry[2 * j] = static_cast<Carry>(static_cast<int32_t>(a));
        carry[2 * j + 1] = static_cast<Carry>(static_cast<int32_t>(b));
    }
}

int stepCountFor(int levels)
{
    if (levels == 0) {
        return 2046;
    }
    // Four levels give 2048 / 16 - 2 = 126 rows per chunk. The result is at least 1, since the row
    // loops advance by it and would not end with 0.
    int m = 2048 / (1 << levels);
    return m < 3 ? 1 : m - 2;
}

// Carry offsets of levels 2 and up in the 32-bit store.
void levelOffsets(int levels, int* offsets)
{
    // For four levels, levels 2, 3 and 4 start at 0, 8 and 12 and use 8, 4 and 2 entries. The
    // total of 14 is the C - 2 that the callers allocate.
    int off = 0;
    for (int lv = 2; lv <= levels; lv++) {
        offsets[lv] = off;
        off += 2 * ((1 << levels) >> lv);
    }
}

bool putBlock(AcmBitWriter& w, const uint32_t* block, const AcmOptions& o)
{
    const int C = 1 << o.levels;
    w.put(15, 4);
    w.put(1, 16);
    for (int c = 0; c < C; c++) {
        std::vector<int> values(o.rows);
        for (int r = 0; r < o.rows; r++) {
            int64_t v = static_cast<int32_t>(block[static_cast<size_t>(r) * C + c]);
            // Wider coefficients have no coding, as the widest plain form has 16 bits.
            if (v < -32768 || v > 32767) {
                return false;
            }
            values[r] = static_cast<int>(v);
        }
        // A coding given in the options is used for every column, and the block fails if one
        // column does not fit it. A negative option lets the values decide.
        int k = o.coding >= 0 ? o.coding : cheapestCoding(values);
        if (k < 0) {
            return false;
        }
        w.put(static_cast<uint32_t>(k), 5);
        if (!acm_put_column(w, k, values)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<uint8_t> acm_encode_bands(const std::vector<int>& bands, uint32_t totalSamples,
    const AcmOptions& o, std::vector<int16_t>* expected)
{
    const int L = o.levels;
    const int C = 1 << L;
    const int R = o.rows;
    const size_t blockSize = static_cast<size_t>(R) * C;
    const int stepCount = stepCountFor(L);
    int offsets[16] = {};
    levelOffsets(L, offsets);
    std::vector<int16_t> carry16(C, 0);
    // With C of 1 or 2 there are no levels from 2 up; the single entry keeps the size from being
    // zero or negative.
    std::vector<int32_t> carry32(C > 2 ? C - 2 : 1, 0);

    AcmBitWriter w;
    acm_put_header(w, totalSamples, o.channels, o.rate, L, R);
    expected->clear();
    std::vector<uint32_t> block(blockSize);
    for (size_t start = 0; start < totalSamples; start += blockSize) {
        for (size_t i = 0; i < blockSize; i++) {
            // Missing coefficients count as 0, so the last block is written at full size.
            block[i] = start + i < bands.size() ? static_cast<uint32_t>(bands[start + i]) : 0u;
        }
        // Must come before the filter, which overwrites the coefficients in place.
        if (!putBlock(w, block.data(), o)) {
            return {};
        }
        // Without levels the block already holds the samples, and C / 2 would be a width of 0.
        if (L > 0) {
            for (int row = 0; row < R; row += stepCount) {
                int n = std::min(stepCount, R - row);
                uint32_t* chunk = block.data() + static_cast<size_t>(row) * C;
                // The same chunk is read as a narrower and taller grid at each level: for C = 16,
                // first 2n rows of 8, then 4n rows of 4, down to a single column.
                applyLevel(chunk, 2 * n, C / 2, carry16.data());
                for (int r = 0; r < 2 * n; r++) {
                    // The added 1 belongs between the first level and the second; acm_encode
                    // subtracts it at the mirrored place.
                    chunk[r * (C / 2)] += 1u;
                }
                for (int lv = 2; lv <= L; lv++) {
                    applyLevel(chunk, n << lv, C >> lv, carry32.data() + offsets[lv]);
                }
            }
        }
        // Padding in the last block is left out of the expected samples.
        for (size_t i = 0; i < blockSize && start + i < totalSamples; i++) {
            expected->push_back(static_cast<int16_t>(static_cast<int32_t>(block[i]) >> L));
        }
    }
    return w.bytes();
}

// Mirrors acm_encode_bands: scale up, undo the levels from the highest down, then write the block.
// Samples past the end are taken as 0.
std::vector<uint8_t> acm_encode(const std::vector<int16_t>& samples, const AcmOptions& o)
{
    const int L = o.levels;
    const int C = 1 << L;
    const int R = o.rows;
    const size_t blockSize = static_cast<size_t>(R) * C;
    const int stepCount = stepCountFor(L);
    int offsets[16] = {};
    levelOffsets(L, offsets);
    std::vector<int16_t> carry16(C, 0);
    std::vector<int32_t> carry32(C > 2 ? C - 2 : 1, 0);

    AcmBitWriter w;
    acm_put_header(w, static_cast<uint32_t>(samples.size()), o.channels, o.rate, L, R);
    std::vector<uint32_t> block(blockSize);
    for (size_t start = 0; start < samples.size(); start += blockSize) {
        for (size_t i = 0; i < blockSize; i++) {
            int32_t s = start + i < samples.size() ? samples[start + i] : 0;
            // Makes up for the right shift by L after filtering. Shifting the unsigned value
            // avoids shifting a negative number.
            block[i] = static_cast<uint32_t>(s) << L;
        }
        if (L > 0) {
            for (int row = 0; row < R; row += stepCount) {
                int n = std::min(stepCount, R - row);
                uint32_t* chunk = block.data() + static_cast<size_t>(row) * C;
                for (int lv = L; lv >= 2; lv--) {
                    undoLevel(chunk, n << lv, C >> lv, carry32.data() + offsets[lv]);
                }
                for (int r = 0; r < 2 * n; r++) {
                    chunk[r * (C / 2)] -= 1u;
                }
                undoLevel(chunk, 2 * n, C / 2, carry16.data());
            }
        }
        if (!putBlock(w, block.data(), o)) {
            return {};
        }
    }
    return w.bytes();
}

// The damage sits in the first block, so no sample comes before it.
std::vector<uint8_t> acm_invalid_band(uint32_t totalSamples)
{
    AcmBitWriter w;
    acm_put_header(w, totalSamples, 1, 22050, 0, 16);
    w.put(0, 4); // scale bits
    w.put(1, 16); // scale step
    w.put(1, 5); // coding 1 is not one
    return w.bytes();
}

std::vector<uint8_t> acm_damaged_in_middle()
{
    AcmBitWriter w;
    // A block holds 16 of the 64 samples. The first is a valid block with coding 0, so the damage
    // is met at sample 16.
    acm_put_header(w, 64, 1, 22050, 0, 16);
    w.put(0, 4);
    w.put(0, 16);
    w.put(0, 5);
    w.put(0, 4);
    w.put(1, 16);
    w.put(1, 5); // coding 1 is not one
    std::vector<uint8_t> bytes = w.bytes();
    // The stream itself ends after 21 bytes. The zeros behind it make sure that a reader meets the
    // bad coding before the end of the data.
    bytes.resize(100, 0);
    return bytes;
}

} // namespace drovane::test
