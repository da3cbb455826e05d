// "data\ai.txt" as the combat AI reads it. The target reads the input as the configuration reader does, on
// its own: lines end at a line feed and only a line's first 255 bytes count; a line is cut at a ';'; a '['
// with a later ']' names the section (trimmed), else a key and value split at the first '=' (both trimmed; a
// later key replaces an earlier); the section carries over from the previous file's last header. Sections
// and keys are one whatever their case, and a section exists only once a key is set in it, kept in name
// order. The load must refuse exactly a table with a section lacking one of the 25 keys, and keep no packet
// then; otherwise every packet holds its section's name and numbers (decimal, clamped to int) and the hurt
// flags of its recognised words, and the name look-up answers as the table does. Taunt choices on the table
// stay in bounds.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/rules/combat_ai.h"
#include "game/shell/gconfig.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "support/ai_writer.h"
#include "config_text.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "ai_packets_fuzz: %s\n", what);
        __builtin_trap();
    }
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Names in the order the configuration keeps them: letters compared as lower case, bytes unsigned.
struct NameOrder {
    bool operator()(const std::string& a, const std::string& b) const
    {
        std::string x = lower(a);
        std::string y = lower(b);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
            [](char l, char r) { return static_cast<unsigned char>(l) < static_cast<unsigned char>(r); });
    }
};

struct Section {
    std::string name; // as first set
    std::map<std::string, std::string, NameOrder> keys;
};

// The section the configuration reader is in, which the next file starts in.
std::string current_section = "unknown";

std::map<std::string, Section, NameOrder> read_config(const uint8_t* data, size_t size)
{
    std::map<std::string, Section, NameOrder> sections;
    size_t at = 0;
    while (at < size) {
        // A line runs through its line feed; only its first 255 bytes count.
        const uint8_t* feed = static_cast<const uint8_t*>(std::memchr(data + at, '\n', size - at));
        size_t end = feed != nullptr ? static_cast<size_t>(feed - data) + 1 : size;
        std::string line(reinterpret_cast<const char*>(data + at), std::min<size_t>(end - at, 255));
        at = end;
        line = fuzz::config_line_content(line);
        size_t open = line.find('[');
        if (open != std::string::npos) {
            size_t close = line.find(']', open + 1);
            if (close != std::string::npos) {
                current_section = fuzz::config_trimmed(line.substr(open + 1, close - open - 1));
                continue;
            }
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        Section& section = sections[current_section];
        if (section.name.empty() && section.keys.empty())
            section.name = current_section;
        std::string key = fuzz::config_trimmed(line.substr(0, equals));
        section.keys.erase(key);
        section.keys.emplace(key, fuzz::config_trimmed(line.substr(equals + 1)));
    }
    return sections;
}

// Decimal text as the C library reads it (blanks, a sign, digits), clamped to int.
int number(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && is_space(text[i]))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = std::min(value * 10 + (text[i++] - '0'), 1LL << 40);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int hurt_flags(const std::string& text)
{
    static const struct {
        const char* word;
        int flags;
    } words[] = {{"blind", 0x40}, {"crippled", 0x3C}, {"crippled_legs", 0x0C}, {"crippled_arms", 0x30}};
    std::string value = lower(text);
    int flags = 0;
    size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && value[at] == ' ')
            at++;
        size_t comma = value.find(',', at);
        std::string word = value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        for (const auto& known : words) {
            if (word == known.word)
                flags |= known.flags;
        }
        at = comma == std::string::npos ? value.size() : comma + 1;
    }
    return flags;
}

// The packet's 25 keys in the order of its words after the name; the hurt flags are the sixth.
const char* const packet_keys[] = {"packet_num", "max_dist", "min_to_hit", "min_hp", "aggression", "hurt_too_much",
    "secondary_freq", "called_freq", "font", "color", "outline_color", "chance", "run_start", "move_start",
    "attack_start", "miss_start", "hit_head_start", "hit_left_arm_start", "hit_right_arm_start",
    "hit_torso_start", "hit_right_leg_start", "hit_left_leg_start", "hit_eyes_start", "hit_groin_start",
    "last_msg"};
constexpr int kHurtKey = 5;
// The packet's words after the name, in order.
std::vector<int> packet_words(const AiPacket& packet)
{
    std::vector<int> words = {packet.packet_num, packet.max_dist, packet.min_to_hit, packet.min_hp, packet.aggression,
        packet.hurt_too_much, packet.secondary_freq, packet.called_freq, packet.font, packet.color,
        packet.outline_color, packet.chance, packet.run_start, packet.move_start, packet.attack_start,
        packet.miss_start};
    for (int hit : packet.hit_start)
        words.push_back(hit);
    words.push_back(packet.last_msg);
    return words;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    test::AiPacketSpec packet;
    packet.name = "Fuzz";
    std::string taunts = test::ai_taunts_text(packet);
    if (!test::fuzz_write_input("text/english/game/combatai.msg", reinterpret_cast<const uint8_t*>(taunts.data()), taunts.size())
        || !test::fuzz_db_open() || !config_init(&game_config)) {
        __builtin_trap();
    }
    config_set_string(&game_config, "system", "language", "english");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!test::fuzz_write_input("data/ai.txt", data, size)) {
        return 0;
    }
    const std::map<std::string, Section, NameOrder> sections = read_config(data, size);
    bool whole = true;
    std::vector<std::pair<std::string, std::vector<int>>> expected;
    for (const auto& [name, section] : sections) {
        std::vector<int> words;
        for (int k = 0; k < 25; k++) {
            auto found = section.keys.find(packet_keys[k]);
            if (found == section.keys.end()) {
                whole = false;
                break;
            }
            words.push_back(k == kHurtKey ? hurt_flags(found->second) : number(found->second));
        }
        expected.emplace_back(section.name, words);
    }

    int result = combat_ai_init();
    check(result == (whole ? 0 : -1), whole ? "a whole table was refused" : "a section lacking a key was taken");
    if (result == -1) {
        check(combat_ai_num() == 0 && cap == nullptr, "a refused table kept packets");
        combat_ai_exit();
        return 0;
    }
    check(combat_ai_num() == static_cast<int>(expected.size()), "the packets are not the sections");
    for (size_t i = 0; i < expected.size(); i++) {
        check(cap[i].name != nullptr && expected[i].first == cap[i].name, "a packet's name is not its section's");
        check(packet_words(cap[i]) == expected[i].second, "a packet's number is not its section's");
    }
    // Every number a packet gives and its neighbours: the first packet holding it, below the table's size.
    for (size_t i = 0; i < expected.size(); i++) {
        for (int delta : {-1, 0, 1}) {
            long long wanted = static_cast<long long>(expected[i].second[0]) + delta;
            if (wanted < INT_MIN || wanted > INT_MAX)
                continue;
            const char* name = nullptr;
            if (wanted >= 0 && wanted < static_cast<long long>(expected.size())) {
                for (const auto& packet : expected) {
                    if (packet.second[0] == wanted) {
                        name = packet.first.c_str();
                        break;
                    }
                }
            }
            const char* got = combat_ai_name(static_cast<int>(wanted));
            check(name == nullptr ? got == nullptr : got != nullptr && std::strcmp(got, name) == 0,
                "the name look-up is not the table's");
        }
    }
    Object critter{};
    critter.pid = 0x1000001;
    critter.fid = art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0);
    for (int i = 0; i < combat_ai_num(); i++) {
        critter.data.critter.combat.aiPacket = cap[i].packet_num;
        for (int kind = 0; kind < 5; kind++) {
            if (register_begin(ANIMATION_REQUEST_RESERVED) == 0) {
                combatai_msg_at(&critter, kind * 2 % 9, kind, 0);
                register_end();
            }
        }
    }
    anim_reset();
    combat_ai_exit();
    return 0;
}
