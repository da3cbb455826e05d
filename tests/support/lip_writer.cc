// Writer of lip-sync files.
#include "support/lip_writer.h"

#include "support/bytes.h"

namespace drovane::test {

namespace {

void put_text(std::vector<uint8_t>& out, const std::string& text, size_t size)
{
    for (size_t i = 0; i < size; i++) {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

} // namespace

std::vector<uint8_t> lip_bytes(const LipFile& file)
{
    int phonemes = file.phonemeCount != LipFile::kLipRealCount ? file.phonemeCount : static_cast<int>(file.phonemes.size());
    int markers = file.markerCount != LipFile::kLipRealCount ? file.markerCount : static_cast<int>(file.markers.size());
    std::vector<uint8_t> out;
    if (file.version == 1) {
        put_be32(out, 1);
        put_be32(out, file.word1);
        put_be32(out, file.flags);
        put_be32(out, 0); // sound pointer
        put_be32(out, file.word4);
        put_be32(out, 0); // extra block
        put_be32(out, 0); // phonemes pointer
        put_be32(out, file.length);
        put_be32(out, 0); // start offset
        put_be32(out, phonemes);
        put_be32(out, file.word10);
        put_be32(out, markers);
        put_be32(out, 0); // markers pointer
        put_be32(out, 0); // spacing
        for (int i = 0; i < 6; i++) {
            put_be32(out, 0);
        }
        put_text(out, file.name, 8);
        put_text(out, "ACM", 4);
        put_text(out, "TXT", 4);
        put_text(out, "LIP", 4);
        put_text(out, "", 260);
    } else {
        put_be32(out, file.version);
        put_be32(out, file.word1);
        put_be32(out, file.flags);
        put_be32(out, file.word4);
        put_be32(out, file.length);
        put_be32(out, phonemes);
        put_be32(out, file.word10);
        put_be32(out, markers);
        put_text(out, file.name, 8);
        put_text(out, "ACM", 4);
    }
    out.insert(out.end(), file.phonemes.begin(), file.phonemes.end());
    for (const LipMarker& m : file.markers) {
        put_be32(out, m.type);
        put_be32(out, m.position);
    }
    return out;
}

} // namespace drovane::test
