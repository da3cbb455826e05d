// Timed events' section writer.
#include "support/queue_writer.h"

#include "support/bytes.h"

namespace drovane::test {

// Passes the list's real size, so the leading count agrees with the records behind it.
std::vector<uint8_t> queue_bytes(const std::vector<QueueEventRec>& events)
{
    return queue_bytes(static_cast<int>(events.size()), events);
}

// The count is written as given and never compared with the list. An event without payload takes
// three words, so one such event makes 16 bytes with the count.
std::vector<uint8_t> queue_bytes(int count, const std::vector<QueueEventRec>& events)
{
    std::vector<uint8_t> out;
    put_be32(out, static_cast<uint32_t>(count));
    for (const QueueEventRec& event : events) {
        for (int word : {event.time, event.type, event.objectId}) {
            put_be32(out, static_cast<uint32_t>(word));
        }
        for (int word : event.payload) {
            put_be32(out, static_cast<uint32_t>(word));
        }
    }
    return out;
}

} // namespace drovane::test
