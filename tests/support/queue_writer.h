// Writer of the timed events' section of a saved game: the event count, then each event's due time, type,
// object identifier (-2 for none) and its type's payload, all big-endian words.
#pragma once

#include <cstdint>
#include <vector>

namespace drovane::test {

struct QueueEventRec {
    int time = 0;
    int type = 0;
    int objectId = -2;
    // The payload's words as stored: six for a drug effect (three statistics, three amounts), three for a
    // withdrawal (pending, drug, perk), two for a script timer (script, parameter) and for radiation (level,
    // undo); none for the other types.
    std::vector<int> payload;
};

// The section with the events' own count.
std::vector<uint8_t> queue_bytes(const std::vector<QueueEventRec>& events);
// The section with another count than the events written (a damaged file).
std::vector<uint8_t> queue_bytes(int count, const std::vector<QueueEventRec>& events);

} // namespace drovane::test
