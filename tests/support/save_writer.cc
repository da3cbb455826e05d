// Saved-game headers.
#include "support/save_writer.h"

#include <algorithm>

#include "support/bytes.h"

namespace drovane::test {

namespace {

// Lays out a saved game's header by appending fields to one vector, so the order of the calls is
// the file format. Text goes into zero-filled fields of fixed width; one that fills its field has
// no terminating zero.
void put_field(std::vector<uint8_t>& out, const std::string& text, size_t field)
{
    size_t at = out.size();
    out.resize(at + field, 0);
    std::copy_n(text.begin(), std::min(text.size(), field), out.begin() + static_cast<long>(at));
}

} // namespace

std::vector<uint8_t> save_header_bytes(const SaveHeaderSpec& spec)
{
    std::vector<uint8_t> out;
    put_field(out, spec.signature, 24);
    put_be16(out, 1);
    put_be16(out, 1);
    out.push_back('R');
    put_field(out, spec.character, 32);
    put_field(out, spec.description, 30);
    // The real date goes day, month, year, but the game date below goes month, day, year.
    put_be16(out, static_cast<uint32_t>(spec.real_day));
    put_be16(out, static_cast<uint32_t>(spec.real_month));
    put_be16(out, static_cast<uint32_t>(spec.real_year));
    put_be32(out, static_cast<uint32_t>(spec.real_time));
    put_be16(out, static_cast<uint32_t>(spec.game_month));
    put_be16(out, static_cast<uint32_t>(spec.game_day));
    put_be16(out, static_cast<uint32_t>(spec.game_year));
    put_be32(out, static_cast<uint32_t>(spec.game_time));
    put_be16(out, static_cast<uint32_t>(spec.elevation));
    put_be16(out, static_cast<uint32_t>(spec.map));
    put_field(out, spec.map_name, 16);
    // The fields so far take 131 bytes; 131 + 29792 + 128 gives 30051.
    out.resize(out.size() + 224 * 133, spec.thumbnail);
    out.resize(out.size() + 128, 0);
    return out;
}

} // namespace drovane::test
