// The sample's "wristal.msg".
#include "support/wristal_sample.h"

#include <vector>

#include "support/message_writer.h"

namespace drovane::test {

std::string wristal_sample_messages()
{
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
        {"400", "", "SAMPLE DISK"},
        {"700", "", "SAMPLE TOWN"}, {"701", "", "Find the town's founder."}, {"702", "", "Talk to the guard."},
        {"703", "", "Open the chest by the house."},
        {"710", "", "THE OLD ROAD"}, {"711", "", "Follow the road north."}, {"712", "", "Find the lost trader."},
    };
    int line = 0;
    for (int i = 0; i < WRISTAL_SAMPLE_DISK_LINES; i++) {
        std::string text = i == 12 ? "**END-PAR**" : "DISK LINE " + std::to_string(i + 1);
        entries.push_back({std::to_string(1000 + line++), "", text});
    }
    entries.push_back({std::to_string(1000 + line), "", "**END-DISK**"});
    return message_text(entries);
}

} // namespace drovane::test
