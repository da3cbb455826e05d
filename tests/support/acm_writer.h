// Writer of small ".ACM" compressed-audio files for tests: exact encodings of given 16-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drovane::test {

// Least-significant-bit-first bit packer, the order in which the decoder reads.
class AcmBitWriter {
public:
    // Appends the low n bits of value (n up to 32), first bit first.
    void put(uint32_t value, int n);
    // The bytes so far, the last partial byte padded with zero bits.
    std::vector<uint8_t> bytes() const;
    size_t bitCount() const { return count_; }

private:
    std::vector<uint8_t> data_;
    size_t count_ = 0;
};

// The 14-byte stream header.
void acm_put_header(AcmBitWriter& w, uint32_t totalSamples, int channels, int rate, int levels, int rows);

struct AcmOptions {
    int levels = 0;    // columns = 2^levels
    int rows = 16;
    int channels = 1;  // samples are interleaved; only the header records it
    int rate = 22050;
    int coding = -1;   // -1 picks the cheapest coding per column; else that coding for every column
};

// Encodes the samples so that the decoder gives them back exactly, by inverting the filter. Returns an empty
// vector when a band value does not fit the requested coding (or the 16-bit range of the plain codings).
// The inverse filter is unstable when run backwards, so beyond levels 0 only near-silent input fits.
std::vector<uint8_t> acm_encode(const std::vector<int16_t>& samples, const AcmOptions& options);

// Writes the given band values (block after block, rows x columns each, row-major; a short last block is
// padded with zeros) for a stream of totalSamples samples, and puts in expected the samples a decoder must
// give, worked out by running the filter forwards. Empty on a value that does not fit its coding.
std::vector<uint8_t> acm_encode_bands(const std::vector<int>& bands, uint32_t totalSamples,
    const AcmOptions& options, std::vector<int16_t>* expected);

// A stream whose header claims totalSamples but whose first block holds a band coding that does not exist, so
// that it decodes nothing.
std::vector<uint8_t> acm_invalid_band(uint32_t totalSamples);

// A 100-byte stream of 64 samples damaged in its middle: a block of 16 silent samples, a block whose band
// coding does not exist, then zero bits that a decoder going on past the damage would read as more silence.
std::vector<uint8_t> acm_damaged_in_middle();

// Writes the rows of one column with coding k (a valid one) into w. False when a value does not fit.
bool acm_put_column(AcmBitWriter& w, int k, const std::vector<int>& values);

} // namespace drovane::test
