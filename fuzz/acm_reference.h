// A compressed-audio decoder of the fuzz targets' own, written from the format's rules, to compare the engine's
// decoder and audio readers with: header, column codings, inverse filter, zero padding past the end, and a read
// that stops at an invalid coding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace acm_ref {

// The reader's limits on what a header may claim (refusals, not format rules).
constexpr int64_t kMaxBlock = 1 << 20;
// Two bytes for each of this many samples come to 0x7FFFFFFE, so a full stream's byte count still
// fits a 32-bit int.
constexpr int64_t kMaxSamples = 0x3FFFFFFF;

// The other fields hold whatever the bytes said even when ok is false, so ok has to be tested
// first. total counts 16-bit values without regard to channels, which the decoding never uses.
struct Header {
    bool ok = false;
    uint32_t total = 0;
    int channels = 0;
    int rate = 0;
    int levels = 0;
    int rows = 0;
};

// The 14 header bytes, zeros past the end of the input.
inline Header read_header(const uint8_t* data, size_t size)
{
    uint8_t h[14] = {};
    std::memcpy(h, data, size < 14 ? size : 14);
    Header out;
    // The top byte is widened before its shift because 0x80 or more shifted by 24 would overflow a
    // signed int.
    out.total = h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24;
    out.channels = h[8] | h[9] << 8;
    out.rate = h[10] | h[11] << 8;
    out.levels = h[12] & 15;
    // The rows' low four bits share a byte with levels: bytes 0x47 0x01 give levels 7 and rows 4 +
    // 16 = 20, a block of 20 << 7 = 2560 values.
    out.rows = h[12] >> 4 | h[13] << 4;
    out.ok = h[0] == 0x97 && h[1] == 0x28 && h[2] == 0x03 && h[3] == 1 && out.rows > 0 && out.total <= kMaxSamples
        && (static_cast<int64_t>(out.rows) << out.levels) <= kMaxBlock;
    return out;
}

// Decodes a block at a time, when read() has used up the last one. The input is borrowed, not
// copied, and must outlive the object. read() needs header().ok, since a refused header leaves
// block_ and carries_ empty.
class Decoder {
public:
    Decoder(const uint8_t* data, size_t size) : data_(data), size_(size)
    {
        head_ = read_header(data, size);
        next_ = 14;
        columns_ = 1 << head_.levels;
        left_ = head_.total;
        if (head_.ok) {
            block_.assign(static_cast<size_t>(head_.rows) * columns_, 0);
            // One carry per filter level, a pair for each column: 128 columns give seven, sized
            // 128, 64 and so on down to 2. A single column gives none, and decode_block() then
            // skips the filter.
            for (int w = columns_ / 2; w >= 1; w /= 2) {
                carries_.emplace_back(static_cast<size_t>(2 * w), 0);
            }
        }
    }

    const Header& header() const { return head_; }

    // Up to size bytes of whole samples, as a read of that many bytes gives them.
    std::vector<uint8_t> read(size_t size)
    {
        std::vector<uint8_t> out;
        // An odd size leaves its last byte unused, and a size of 1 returns nothing without
        // decoding.
        while (out.size() + 2 <= size) {
            if (in_block_ == 0) {
                // A failed block leaves left_ and in_block_ as they were, so a later read tries
                // again from the bits after the bad coding.
                if (left_ == 0 || !decode_block()) {
                    break;
                }
                continue;
            }
            // The signed shift drops one bit per filter level, rounding down: at 7 levels 300
            // becomes 2 and -1 stays -1.
            int16_t sample = static_cast<int16_t>(block_[at_++] >> head_.levels);
            in_block_--;
            out.push_back(static_cast<uint8_t>(sample & 0xFF));
            out.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
        }
        return out;
    }

private:
    // n bits (up to 25), the first read the least significant; zero bytes past the end of the input.
    unsigned bits(int n)
    {
        // New bytes go above the bits still held: after 0x34 0x12 0x00, bits(4) gives 4 and then
        // bits(16) gives 0x0123.
        while (held_ < n) {
            uint64_t byte = next_ < size_ ? data_[next_] : 0;
            next_++;
            acc_ |= byte << held_;
            held_ += 8;
        }
        unsigned v = static_cast<unsigned>(acc_ & ((uint64_t(1) << n) - 1));
        acc_ >>= n;
        held_ -= n;
        return v;
    }

    unsigned bit() { return bits(1); }

    // An index outside the block's range counts as 0: with p_ 2, -4 to 3 are valid and 4 is not.
    // The product wraps to 16 bits, so 3 * 20000 becomes -5536.
    int32_t scaled(int index) const
    {
        if (index < -(1 << p_) || index >= (1 << p_)) {
            return 0;
        }
        return static_cast<int16_t>(static_cast<int64_t>(index) * s_);
    }

    // Rows past the end are dropped here, so codings that write two or three rows at once may
    // overrun: with 20 rows, a group of three starting at row 18 loses its last value.
    void set(int row, int col, int32_t v)
    {
        if (row < head_.rows) {
            block_[static_cast<size_t>(row) * columns_ + col] = v;
        }
    }

    // Writes a column's rows with coding k; false for a coding that does not exist.
    bool column(int k, int col)
    {
        const int rows = head_.rows;
        // No bits are used, but the zeros must be written because block_ still holds the previous
        // block's filtered values.
        if (k == 0) {
            for (int r = 0; r < rows; r++) {
                set(r, col, 0);
            }
            return true;
        }
        if (k >= 3 && k <= 16) {
            // Plain k-bit numbers shifted down by half their range: k = 3 turns 0..7 into -4..3.
            for (int r = 0; r < rows; r++) {
                set(r, col, scaled(static_cast<int>(bits(k)) - (1 << (k - 1))));
            }
            return true;
        }
        auto pm1 = [&] { return scaled(bit() ? 1 : -1); };
        // These helpers skip values that have shorter codes elsewhere: high and low as a two-bit
        // number 0..3 mean -2, -1, 1, 2 here, and -3, -2, 2, 3 in pm3.
        auto pm2 = [&](unsigned low, unsigned high) { return scaled(high ? (low ? 2 : 1) : (low ? -1 : -2)); };
        auto pm3 = [&](unsigned first, unsigned second) {
            return scaled(second ? (first ? 3 : 2) : (first ? -2 : -3));
        };
        auto four = [&] {
            int t = static_cast<int>(bits(3));
            // 0..3 become -4..-1 and 4..7 become 1..4; zero is left out because the callers code
            // it with a prefix bit.
            return scaled(t < 4 ? t - 4 : t - 3);
        };
        // Codings that may write two zeros at once.
        auto pairs = [&](auto value) {
            // A 0 bit is two zeros, 10 is one zero, and 11 is followed by a value. The double zero
            // advances r itself.
            for (int r = 0; r < rows; r++) {
                if (!bit()) {
                    set(r, col, 0);
                    set(++r, col, 0);
                } else if (!bit()) {
                    set(r, col, 0);
                } else {
                    set(r, col, value());
                }
            }
        };
        auto packed = [&](int width, int base, int digits, int offset) {
            int most = 1;
            for (int i = 0; i < digits; i++) {
                most *= base;
            }
            for (int r = 0; r < rows; r += digits) {
                // Values past the last whole group unpack to all-zero digits.
                int v = static_cast<int>(bits(width));
                if (v >= most) {
                    // Zero digits are not zero values: each row gets scaled(-offset), so 27 to 31
                    // in coding 19 give three times scaled(-1).
                    v = 0;
                }
                // The lowest digit goes to the first row: 14 in base 3 with offset 1 has digits 2,
                // 1, 1 and gives indices 1, 0, 0.
                for (int i = 0; i < digits; i++) {
                    set(r + i, col, scaled(v % base - offset));
                    v /= base;
                }
            }
        };
        switch (k) {
        case 17:
            pairs(pm1);
            return true;
        case 18:
            for (int r = 0; r < rows; r++) {
                set(r, col, bit() ? pm1() : 0);
            }
            return true;
        case 19:
            packed(5, 3, 3, 1);
            return true;
        case 20:
            pairs([&] {
                // The bits go into named variables first, since the order in which call arguments
                // are evaluated is not fixed and would decide which bit is read first.
                unsigned b2 = bit();
                unsigned b3 = bit();
                return pm2(b2, b3);
            });
            return true;
        case 21:
            for (int r = 0; r < rows; r++) {
                if (!bit()) {
                    set(r, col, 0);
                } else {
                    unsigned b1 = bit();
                    unsigned b2 = bit();
                    set(r, col, pm2(b1, b2));
                }
            }
            return true;
        case 22:
            packed(7, 5, 3, 2);
            return true;
        case 23:
            pairs([&] {
                if (!bit()) {
                    return pm1();
                }
                unsigned b3 = bit();
                unsigned b4 = bit();
                return pm3(b3, b4);
            });
            return true;
        case 24:
            for (int r = 0; r < rows; r++) {
                if (!bit()) {
                    set(r, col, 0);
                } else if (!bit()) {
                    set(r, col, pm1());
                } else {
                    unsigned b2 = bit();
                    unsigned b3 = bit();
                    set(r, col, pm3(b2, b3));
                }
            }
            return true;
        case 26:
            pairs(four);
            return true;
        case 27:
            for (int r = 0; r < rows; r++) {
                set(r, col, bit() ? four() : 0);
            }
            return true;
        case 29:
            // Two base-11 digits make 121 of the 128 seven-bit values, with indices -5 to 5.
            packed(7, 11, 2, 5);
            return true;
        default:
            return false;
        }
    }

    // One filter level over h rows of w values at grid, with this level's carried pairs.
    static void level(int32_t* grid, int h, int w, std::vector<int32_t>& carry, bool narrow)
    {
        // a and b are the two unfiltered values above the current pair in this column. From a, b,
        // x, y = 1, 2, 3, 4 the pair becomes 8 and 0. Rows go in twos, so h must be even; unsigned
        // arithmetic lets large values wrap.
        for (int j = 0; j < w; j++) {
            uint32_t a = static_cast<uint32_t>(carry[2 * j]);
            uint32_t b = static_cast<uint32_t>(carry[2 * j + 1]);
            for (int i = 0; i < h; i += 2) {
                int32_t* top = grid + static_cast<size_t>(i) * w + j;
                int32_t* bottom = top + w;
                uint32_t x = static_cast<uint32_t>(*top);
                uint32_t y = static_cast<uint32_t>(*bottom);
                *top = static_cast<int32_t>(a + 2 * b + x);
                *bottom = static_cast<int32_t>(2 * x - b - y);
                // The inputs are carried on, not the results just written over them.
                a = x;
                b = y;
            }
            carry[2 * j] = narrow ? static_cast<int16_t>(a) : static_cast<int32_t>(a);
            carry[2 * j + 1] = narrow ? static_cast<int16_t>(b) : static_cast<int32_t>(b);
        }
    }

    // Each level views the same values as twice the rows at half the width, until one column in
    // playing order is left. carries_ is never reset, so chunks and blocks continue from one
    // another.
    void filter()
    {
        const int m = 2048 / columns_;
        // 128 columns give m = 16 and 14 rows a chunk, so 20 rows are filtered as 14 and then 6;
        // from 1024 columns up it is one row at a time.
        const int step = m < 3 ? 1 : m - 2;
        for (int row = 0; row < head_.rows; row += step) {
            int n = head_.rows - row < step ? head_.rows - row : step;
            int32_t* chunk = block_.data() + static_cast<size_t>(row) * columns_;
            int w = columns_ / 2;
            int h = 2 * n;
            level(chunk, h, w, carries_[0], true);
            for (int r = 0; r < h; r++) {
                // The 1 is added between the first and second levels, so the second level's input
                // and carry include it while the first level's carry does not.
                chunk[static_cast<size_t>(r) * w] = static_cast<int32_t>(static_cast<uint32_t>(chunk[static_cast<size_t>(r) * w]) + 1);
            }
            for (size_t lv = 1; w > 1; lv++) {
                w /= 2;
                h *= 2;
                level(chunk, h, w, carries_[lv], false);
            }
        }
    }

    bool decode_block()
    {
        // The range and scale come before the columns because scaled() uses them for every value
        // in the block.
        p_ = static_cast<int>(bits(4));
        s_ = static_cast<int>(bits(16));
        for (int c = 0; c < columns_; c++) {
            if (!column(static_cast<int>(bits(5)), c)) {
                return false;
            }
        }
        if (head_.levels > 0) {
            filter();
        }
        int64_t block = static_cast<int64_t>(block_.size());
        // The last block is decoded whole but cut to what remains: a total of 3000 with blocks of
        // 2560 leaves 440 from the second.
        in_block_ = left_ < block ? left_ : block;
        left_ -= in_block_;
        at_ = 0;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    Header head_;
    size_t next_ = 0;
    // Bits read but not yet used, the next one lowest; held_ says how many.
    uint64_t acc_ = 0;
    int held_ = 0;
    int columns_ = 1;
    int p_ = 0;
    int s_ = 0;
    std::vector<int32_t> block_;
    std::vector<std::vector<int32_t>> carries_;
    int64_t left_ = 0;
    int64_t in_block_ = 0;
    size_t at_ = 0;
};

} // namespace acm_ref
