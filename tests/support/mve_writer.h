// Writer of MVE movies for tests: header, chunks of records, timer, audio, palette, block video and
// show-frame records, with encoders for frames and delta-compressed sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drovane::test {

// One 8x8 block of a video record: its opcode and the bytes it takes from the data stream.
struct MveBlock {
    int opcode;
    std::vector<uint8_t> bytes;
};

// The map and data stream of a video record for blocks given row by row (two opcodes a map byte, low
// half-byte first). An odd count is padded with opcode 1.
struct MveVideoStream {
    std::vector<uint8_t> map;
    std::vector<uint8_t> data;
};
MveVideoStream mve_pack_blocks(const std::vector<MveBlock>& blocks);

// A whole frame of width x height pixels (multiples of 8) as raw blocks, or solid ones where a block
// has one colour.
std::vector<MveBlock> mve_frame_blocks(const std::vector<uint8_t>& pixels, int width, int height);

// Delta-compressed 16-bit audio (interleaved when stereo): the starting samples, then one table byte
// each. The nearest reachable value is chosen, so the decoded samples are what mve_delta_decode gives.
std::vector<uint8_t> mve_delta_encode(const std::vector<int16_t>& samples, int channels);
std::vector<int16_t> mve_delta_decode(const std::vector<uint8_t>& bytes, int channels);
int16_t mve_delta_table(int index);

class MveWriter {
public:
    MveWriter();

    // Records go into the open chunk; endChunk closes it with an end-of-chunk record.
    void beginChunk(int type = 0);
    void endChunk();
    void record(int type, int version, const std::vector<uint8_t>& data);

    void timer(uint32_t rate, int subdivision);
    void audioSetup(int flags, int rate, uint32_t bufferLength, int version = 1);
    void audioStart();
    void videoSetup(int widthBlocks, int heightBlocks, int bufferCount = 1, int version = 1);
    void palette(int first, const std::vector<uint8_t>& rgb);
    void gradients(int first1, int rows1, int cols1, int first2, int rows2, int cols2);
    void blockMap(const std::vector<uint8_t>& map);
    void video(int x, int y, int w, int h, int flags, const std::vector<uint8_t>& stream, int version = 3);
    // Map and video records for a stream at the whole frame.
    void frame(const MveVideoStream& stream, int widthBlocks, int heightBlocks, int flags = 0);
    void holdFrame();
    void showFrame(int first = 0, int count = 0, int noShow = 0, int version = 1);
    void audioData(int sequence, int mask, const std::vector<uint8_t>& samples, int decodedLength = -1);
    void audioSilence(int sequence, int mask, int length);
    void endMovie();

    // The file: header, chunks and the header of a next chunk that never comes, which every chunk
    // read needs.
    std::vector<uint8_t> bytes() const;
    // The same without the trailing chunk header.
    std::vector<uint8_t> bytesWithoutTrailer() const;

private:
    std::vector<uint8_t> out_;
    size_t chunkStart_ = 0;
    bool inChunk_ = false;
};

} // namespace drovane::test
