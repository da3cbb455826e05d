// The sample's "wristal.msg".
#include "support/wristal_sample.h"

#include <iterator>
#include <vector>

#include "support/message_writer.h"

namespace drovane::test {

namespace {

// The town's record: its founding, the old road north and the lost trader, short lines that fit the page, with
// one paragraph break.
const char* const kDiskLines[] = {
    "The town was founded by a smith who",
    "came up the old road with one cart,",
    "two goats and a sack of seed.",
    "He dug the well that still gives water",
    "and built the house by the square.",
    "Others followed: a trader, a herder,",
    "and the guard, who keeps the post.",
    "The chest by the house is the",
    "founder's. He shut it the day he",
    "took the road north, to the hills,",
    "alone. Nobody has seen him since.",
    "Ask the guard: he saw him go.",
    "**END-PAR**",
    "THE OLD ROAD",
    "The old road leaves the town north,",
    "past the post and the dry trees,",
    "and climbs into the hills.",
    "Traders came up it once a month.",
    "Since the raiders came, few travel it,",
    "and the guard sees them off alone.",
    "Water: the well in the town, and a",
    "spring a day's walk up the road.",
    "Shelter: the post, and a ruined barn",
    "half a day further on.",
    "The road forks at the barn. The left",
    "way runs down to the river, the right",
    "one climbs to the ridge, where the",
    "founder was last seen.",
    "Travel by day, keep a weapon close",
    "and a tonic at hand: a swallow heals",
    "a scratch, and the guard sells them.",
    "Never camp where you cannot see the",
    "road both ways.",
    "Marks: a cairn at the fork, a red",
    "post on the ridge. Follow them north.",
    "THE LOST TRADER",
    "A trader took the road north in the",
    "spring with a cart of goods and has",
    "not come back. His family asks all",
    "who go that way to look for him.",
};
// The count in the header is what the tests can see, so a line added or removed here must change
// it too, or the build stops. The paragraph mark and the two headings count as lines like the
// rest, which makes 40.
static_assert(std::size(kDiskLines) == WRISTAL_SAMPLE_DISK_LINES);

} // namespace

// Counts from 1, unlike the array: number 1 is the first line, 13 the paragraph mark, and 0 or 41
// gives null, so a caller can step through the lines until null. Line n is message 999 + n in the
// text built below. The pointer is to a string literal and stays valid for the whole run.
const char* wristal_sample_disk_line(int number)
{
    return number >= 1 && number <= WRISTAL_SAMPLE_DISK_LINES ? kDiskLines[number - 1] : nullptr;
}

// Builds the whole message file in memory: first the fixed entries, then the disk's text from the
// same array that wristal_sample_disk_line reads, so a test's expected lines cannot drift from the
// file's.
std::string wristal_sample_messages()
{
    // The numbers are written as text and kept in ascending order. In the 700s each quest town
    // takes a block of ten: the title comes first, as in 700 and 710, and its quests follow from
    // the next number.
    std::vector<MessageEntry> entries = {
        {"100", "", "NEW YEAR"}, {"101", "", "FOUNDING DAY"}, {"102", "", "SPRING FAIR"}, {"103", "", "MIDSUMMER"},
        {"104", "", "HARVEST DAY"}, {"105", "", "REMEMBRANCE"}, {"106", "", "FIRST SNOW"}, {"107", "", "LONG NIGHT"},
        {"200", "", "MORE"}, {"201", "", "BACK"}, {"202", "", "STATUS"}, {"203", "", "NO LOCATIONS KNOWN"},
        {"205", "", "AUTOMAPS"}, {"206", "", "ARCHIVES"}, {"210", "", "QUESTS"}, {"211", "", "DATA DISKS"},
        {"212", "", "OF"}, {"214", "", "DONE"}, {"215", "", "You cannot rest with enemies nearby."},
        {"300", "", "ALARM CLOCK"}, {"301", "", "HIT POINTS"}, {"302", "", "REST TEN MINUTES"},
        {"303", "", "REST THIRTY MINUTES"}, {"304", "", "REST ONE HOUR"}, {"305", "", "REST TWO HOURS"},
        {"306", "", "REST THREE HOURS"}, {"307", "", "REST FOUR HOURS"}, {"308", "", "REST FIVE HOURS"},
        {"309", "", "REST SIX HOURS"}, {"310", "", "REST UNTIL MORNING"}, {"311", "", "REST UNTIL NOON"},
        {"312", "", "REST UNTIL EVENING"}, {"313", "", "REST UNTIL MIDNIGHT"}, {"314", "", "REST UNTIL HEALED"},
        {"400", "", "TOWN RECORDS"},
        // The archives' titles, by the movie table's numbers: the set ships the studio's, the intro and the new
        // game's; the others are named for what they show.
        {"500", "", "THE STUDIO"}, {"501", "", "THE VAULT"}, {"502", "", "INTRODUCTION"}, {"503", "", "WAKING"},
        {"504", "", "THE WELL RUNS DRY"}, {"505", "", "SETTING OUT"}, {"506", "", "THE LAST ROAD"},
        {"507", "", "THE CITY"}, {"508", "", "TOO LATE"}, {"509", "", "THE SHIP"}, {"510", "", "THE FORT"},
        {"511", "", "THE RIG"}, {"512", "", "THE CLOCK"}, {"513", "", "THE ENDING"},
        {"700", "", "SAMPLE TOWN"}, {"701", "", "Find the town's founder."}, {"702", "", "Talk to the guard."},
        {"703", "", "Open the chest by the house."},
        {"710", "", "THE OLD ROAD"}, {"711", "", "Follow the road north."}, {"712", "", "Find the lost trader."},
    };
    // Counts the lines written, and after the loop gives the number for the closing mark.
    int line = 0;
    for (const char* text : kDiskLines) {
        // The disk's lines are numbered without gaps from 1000, so the 40 lines take 1000 to 1039,
        // the paragraph mark being 1012.
        entries.push_back({std::to_string(1000 + line++), "", text});
    }
    // The closing mark takes the number right after the last line, here 1040, and moves by itself
    // when the text grows. It is not in the array, so wristal_sample_disk_line never returns it.
    entries.push_back({std::to_string(1000 + line), "", "**END-DISK**"});
    return message_text(entries);
}

} // namespace drovane::test
