// Writer of MVE movies for tests.
#include "support/mve_writer.h"

#include <cstdlib>
#include <cstring>

#include "support/bytes.h"

namespace drovane::test {

namespace {

// Steps for table indexes 44 to 127, so an index is looked up less 44. Sums with them are cut to
// 16 bits, which makes adding -29973 the same as adding 35563.
const int16_t kHigh[84] = { 47, 51, 56, 61, 66, 72, 79, 86, 94, 102, 112, 122, 133, 145, 158, 173, 189, 206, 225,
    245, 267, 292, 318, 348, 379, 414, 452, 493, 538, 587, 640, 699, 763, 832, 908, 991, 1081, 1180, 1288, 1405,
    1534, 1673, 1826, 1993, 2175, 2373, 2590, 2826, 3084, 3365, 3672, 4008, 4373, 4772, 5208, 5683, 6202, 6767,
    7385, 8059, 8794, 9597, 10472, 11428, 12471, 13609, 14851, 16206, 17685, 19298, 21060, 22981, 25078, 27367,
    29864, 32589, -29973, -26728, -23186, -19322, -15105, -10503, -5481, -1 };

} // namespace

// Takes 0 to 255. Indexes below 44 are their own step, and those from 130 up mirror the lower half
// with the sign turned: 255 gives -1. The mirror recurses once at most, as 256 - k is then 126 or
// less.
int16_t mve_delta_table(int k)
{
    if (k < 44) {
        return static_cast<int16_t>(k);
    }
    if (k < 128) {
        return kHigh[k - 44];
    }
    if (k < 130) {
        return 1;
    }
    // Plain mirroring would give -19 for 237 and -18 for 238; the table has these two the other
    // way round.
    if (k == 237) {
        return -18;
    }
    if (k == 238) {
        return -19;
    }
    return static_cast<int16_t>(-mve_delta_table(256 - k));
}

// `running` holds what the decoder will have for each channel, not the true sample, so rounding
// errors do not add up along the sound. Channels must be 1 or 2. The first sample of each channel
// is stored whole, in two bytes.
std::vector<uint8_t> mve_delta_encode(const std::vector<int16_t>& samples, int channels)
{
    std::vector<uint8_t> out;
    int16_t running[2] = { 0, 0 };
    for (size_t i = 0; i < samples.size(); i++) {
        int c = static_cast<int>(i % channels);
        if (i < static_cast<size_t>(channels)) {
            running[c] = samples[i];
            put_le16(out, static_cast<uint16_t>(samples[i]));
            continue;
        }
        int best = 0;
        int bestError = 1 << 30;
        for (int k = 0; k < 256; k++) {
            // Cut to 16 bits just as the decoder does, so a step that wraps round is judged by
            // where it really lands.
            int value = static_cast<int16_t>(running[c] + mve_delta_table(k));
            int error = std::abs(value - samples[i]);
            // A tie keeps the lowest index. From 0 to a sample of 49, steps 47 (index 44) and 51
            // (index 45) both miss by 2, so 44 is written and the next step starts from 47.
            if (error < bestError) {
                bestError = error;
                best = k;
            }
        }
        running[c] = static_cast<int16_t>(running[c] + mve_delta_table(best));
        out.push_back(static_cast<uint8_t>(best));
    }
    return out;
}

std::vector<int16_t> mve_delta_decode(const std::vector<uint8_t>& bytes, int channels)
{
    std::vector<int16_t> out;
    int16_t running[2] = { 0, 0 };
    size_t pos = 0;
    for (int c = 0; c < channels && pos + 1 < bytes.size(); c++, pos += 2) {
        running[c] = static_cast<int16_t>(bytes[pos] | (bytes[pos + 1] << 8));
        out.push_back(running[c]);
    }
    // The count starts again at 0 here, so the first delta byte belongs to channel 0 however many
    // starting samples were read.
    for (size_t i = 0; pos < bytes.size(); pos++, i++) {
        int c = static_cast<int>(i % channels);
        running[c] = static_cast<int16_t>(running[c] + mve_delta_table(bytes[pos]));
        out.push_back(running[c]);
    }
    return out;
}

MveVideoStream mve_pack_blocks(const std::vector<MveBlock>& blocks)
{
    MveVideoStream s;
    for (size_t i = 0; i < blocks.size(); i += 2) {
        int left = blocks[i].opcode;
        int right = i + 1 < blocks.size() ? blocks[i + 1].opcode : 1;
        // Opcodes 14 and 11 give 14 + 11 * 16 = 190. The opcode that pads an odd count adds
        // nothing to the data stream.
        s.map.push_back(static_cast<uint8_t>((left & 15) | ((right & 15) << 4)));
        s.data.insert(s.data.end(), blocks[i].bytes.begin(), blocks[i].bytes.end());
        if (i + 1 < blocks.size()) {
            s.data.insert(s.data.end(), blocks[i + 1].bytes.begin(), blocks[i + 1].bytes.end());
        }
    }
    return s;
}

std::vector<MveBlock> mve_frame_blocks(const std::vector<uint8_t>& pixels, int width, int height)
{
    std::vector<MveBlock> blocks;
    // The divisions round down, so pixels beyond the last full block on the right or at the bottom
    // are dropped.
    for (int by = 0; by < height / 8; by++) {
        for (int bx = 0; bx < width / 8; bx++) {
            std::vector<uint8_t> raw;
            for (int r = 0; r < 8; r++) {
                // Row 3 of block (2, 1) in a picture 640 wide starts at (8 + 3) * 640 + 16 = 7056.
                const uint8_t* row = &pixels[static_cast<size_t>(by * 8 + r) * width + bx * 8];
                raw.insert(raw.end(), row, row + 8);
            }
            bool solid = true;
            for (uint8_t v : raw) {
                solid = solid && v == raw[0];
            }
            // A block of one colour takes a single data byte under opcode 14; any other takes its
            // 64 pixels under opcode 11.
            blocks.push_back(solid ? MveBlock { 14, { raw[0] } } : MveBlock { 11, raw });
        }
    }
    return blocks;
}

MveWriter::MveWriter()
{
    const char sig[] = "Quorvalen MVE File\x1A";
    // 18 characters, the 0x1A and the terminator make 20 bytes; with the three words after them
    // the header is 26 bytes long.
    out_.insert(out_.end(), sig, sig + 20); // the terminator is the signature's last byte
    put_le16(out_, 26);
    put_le16(out_, 0x0100);
    put_le16(out_, 0x1133);
}

void MveWriter::beginChunk(int type)
{
    // An offset and not a pointer, since out_ may move as it grows. There is only one, so a chunk
    // must be closed before the next is begun. The length stays 0 until endChunk fills it in.
    chunkStart_ = out_.size();
    put_le16(out_, 0);
    put_le16(out_, static_cast<uint32_t>(type));
    inChunk_ = true;
}

void MveWriter::endChunk()
{
    // Added before the length is taken, so that it counts: a chunk without other records has
    // length 4. The chunk's own 4-byte header is not counted.
    record(1, 0, {});
    size_t length = out_.size() - chunkStart_ - 4;
    if (length > 0xFFFF) {
        std::abort(); // the format cannot hold it: the test must split its data
    }
    out_[chunkStart_] = static_cast<uint8_t>(length);
    out_[chunkStart_ + 1] = static_cast<uint8_t>(length >> 8);
    inChunk_ = false;
}

void MveWriter::record(int type, int version, const std::vector<uint8_t>& data)
{
    // The length field has two bytes; a longer payload would leave a wrong length and throw off
    // the reading of all that follows.
    if (data.size() > 0xFFFF) {
        std::abort();
    }
    // The length covers the payload alone, not the four bytes of this record header.
    put_le16(out_, static_cast<uint32_t>(data.size()));
    out_.push_back(static_cast<uint8_t>(type));
    out_.push_back(static_cast<uint8_t>(version));
    out_.insert(out_.end(), data.begin(), data.end());
}

void MveWriter::timer(uint32_t rate, int subdivision)
{
    std::vector<uint8_t> d;
    put_le32(d, rate);
    put_le16(d, static_cast<uint32_t>(subdivision));
    record(2, 0, d);
}

void MveWriter::audioSetup(int flags, int rate, uint32_t bufferLength, int version)
{
    std::vector<uint8_t> d;
    put_le16(d, 0);
    put_le16(d, static_cast<uint32_t>(flags));
    put_le16(d, static_cast<uint32_t>(rate));
    // The version sets the width of the field: four bytes from version 1 on, two at version 0,
    // where the length must fit in 16 bits.
    if (version >= 1) {
        put_le32(d, bufferLength);
    } else {
        put_le16(d, bufferLength);
    }
    record(3, version, d);
}

void MveWriter::audioStart()
{
    record(4, 0, {});
}

void MveWriter::videoSetup(int widthBlocks, int heightBlocks, int bufferCount, int version)
{
    std::vector<uint8_t> d;
    put_le16(d, static_cast<uint32_t>(widthBlocks));
    put_le16(d, static_cast<uint32_t>(heightBlocks));
    // The payload grows with the version: 4 bytes at 0, 6 at 1, 8 from 2 on. At version 0
    // bufferCount is not written.
    if (version >= 1) {
        put_le16(d, static_cast<uint32_t>(bufferCount));
    }
    if (version >= 2) {
        put_le16(d, 0);
    }
    record(5, version, d);
}

void MveWriter::palette(int first, const std::vector<uint8_t>& rgb)
{
    std::vector<uint8_t> d;
    put_le16(d, static_cast<uint32_t>(first));
    // The count is in colours, so 6 bytes make 2. Give whole triples, as the bytes are all copied
    // but a remainder is not counted.
    put_le16(d, static_cast<uint32_t>(rgb.size() / 3));
    d.insert(d.end(), rgb.begin(), rgb.end());
    record(12, 0, d);
}

void MveWriter::gradients(int first1, int rows1, int cols1, int first2, int rows2, int cols2)
{
    std::vector<uint8_t> d;
    for (int v : { first1, rows1, cols1, first2, rows2, cols2 }) {
        put_le16(d, static_cast<uint32_t>(v));
    }
    record(11, 0, d);
}

void MveWriter::blockMap(const std::vector<uint8_t>& map)
{
    record(15, 0, map);
}

void MveWriter::video(int x, int y, int w, int h, int flags, const std::vector<uint8_t>& stream, int version)
{
    std::vector<uint8_t> d;
    // The two zero words and the five values put 14 bytes before the block data. Position and size
    // are in blocks, as frame() passes them.
    put_le16(d, 0);
    put_le16(d, 0);
    for (int v : { x, y, w, h, flags }) {
        put_le16(d, static_cast<uint32_t>(v));
    }
    d.insert(d.end(), stream.begin(), stream.end());
    record(17, version, d);
}

void MveWriter::frame(const MveVideoStream& stream, int widthBlocks, int heightBlocks, int flags)
{
    // The map comes first because its opcodes tell how the video record's data divides into
    // blocks.
    blockMap(stream.map);
    video(0, 0, widthBlocks, heightBlocks, flags, stream.data);
}

void MveWriter::holdFrame()
{
    record(14, 0, {});
}

void MveWriter::showFrame(int first, int count, int noShow, int version)
{
    std::vector<uint8_t> d;
    put_le16(d, static_cast<uint32_t>(first));
    put_le16(d, static_cast<uint32_t>(count));
    if (version >= 1) {
        put_le16(d, static_cast<uint32_t>(noShow));
    }
    record(7, version, d);
}

void MveWriter::audioData(int sequence, int mask, const std::vector<uint8_t>& samples, int decodedLength)
{
    std::vector<uint8_t> d;
    put_le16(d, static_cast<uint32_t>(sequence));
    put_le16(d, static_cast<uint32_t>(mask));
    // The default suits uncompressed sound. For delta-compressed sound pass the decoded size: 4
    // mono samples encode to 2 + 3 = 5 bytes but decode to 8.
    put_le16(d, static_cast<uint32_t>(decodedLength >= 0 ? decodedLength : static_cast<int>(samples.size())));
    d.insert(d.end(), samples.begin(), samples.end());
    record(8, 0, d);
}

void MveWriter::audioSilence(int sequence, int mask, int length)
{
    std::vector<uint8_t> d;
    put_le16(d, static_cast<uint32_t>(sequence));
    put_le16(d, static_cast<uint32_t>(mask));
    // Only the length is stored; no sample bytes follow it.
    put_le16(d, static_cast<uint32_t>(length));
    record(9, 0, d);
}

void MveWriter::endMovie()
{
    record(0, 0, {});
}

std::vector<uint8_t> MveWriter::bytes() const
{
    // The trailer goes on a copy, so more chunks can be written afterwards. Close the open chunk
    // first, or its length still reads 0.
    std::vector<uint8_t> b = out_;
    put_le16(b, 0);
    put_le16(b, 0);
    return b;
}

std::vector<uint8_t> MveWriter::bytesWithoutTrailer() const
{
    return out_;
}

} // namespace drovane::test
