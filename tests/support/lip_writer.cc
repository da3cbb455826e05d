// Writer of lip-sync files.
#include "support/lip_writer.h"

#include "support/bytes.h"

namespace drovane::test {

namespace {

// Writes exactly `size` bytes whatever the text's length: longer text is cut and then has no
// terminator, shorter text is filled up with zeros. "ACM" in 4 bytes gives A, C, M, 0.
void put_text(std::vector<uint8_t>& out, const std::string& text, size_t size)
{
    for (size_t i = 0; i < size; i++) {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

} // namespace

std::vector<uint8_t> lip_bytes(const LipFile& file)
{
    // Tested against the marker value and not for a sign, so a test can forge a count of 0 or -1.
    // A forged count changes the header alone.
    int phonemes = file.phonemeCount != LipFile::kLipRealCount ? file.phonemeCount : static_cast<int>(file.phonemes.size());
    int markers = file.markerCount != LipFile::kLipRealCount ? file.markerCount : static_cast<int>(file.markers.size());
    std::vector<uint8_t> out;
    // The 14 words here and the 6 of `words` make 80 bytes; the texts add 8 + 4 + 4 + 4 + 260 =
    // 280, which gives the 360.
    if (file.version == 1) {
        put_be32(out, 1);
        put_be32(out, file.word1);
        put_be32(out, file.flags);
        put_be32(out, file.pointers[0]); // sound
        put_be32(out, file.word4);
        put_be32(out, file.pointers[1]); // extra block
        put_be32(out, file.pointers[2]); // phonemes
        put_be32(out, file.length);
        put_be32(out, file.startOffset);
        put_be32(out, phonemes);
        put_be32(out, file.word10);
        put_be32(out, markers);
        put_be32(out, file.pointers[3]); // markers
        put_be32(out, file.spacing);
        for (int word : file.words) {
            put_be32(out, word);
        }
        put_text(out, file.name, 8);
        put_text(out, file.ext1, 4);
        put_text(out, file.ext2, 4);
        put_text(out, file.ext3, 4);
        put_text(out, file.path, 260);
    } else {
        // Every version but 1 takes this layout and is written as given, so an unknown version can
        // be forged too.
        put_be32(out, file.version);
        put_be32(out, file.word1);
        put_be32(out, file.flags);
        put_be32(out, file.word4);
        put_be32(out, file.length);
        put_be32(out, phonemes);
        put_be32(out, file.word10);
        put_be32(out, markers);
        put_text(out, file.name, 8);
        put_text(out, file.ext1, 4);
    }
    // The lists go out whole: one byte a phoneme, eight bytes a marker.
    out.insert(out.end(), file.phonemes.begin(), file.phonemes.end());
    for (const LipMarker& m : file.markers) {
        put_be32(out, m.type);
        put_be32(out, m.position);
    }
    return out;
}

} // namespace drovane::test
