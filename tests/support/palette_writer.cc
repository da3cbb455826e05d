// Writes colour table files for tests, fuzz seeds and benchmarks.
#include "support/palette_writer.h"

#include <cassert>

namespace drovane::test {

PaletteBytes test_palette()
{
    PaletteBytes p(768, 0);
    auto set = [&p](int i, int r, int g, int b) {
        p[i * 3] = static_cast<uint8_t>(r);
        p[i * 3 + 1] = static_cast<uint8_t>(g);
        p[i * 3 + 2] = static_cast<uint8_t>(b);
    };
    set(0, 0, 0, 0);
    set(1, 63, 63, 63);
    set(2, 63, 0, 0);
    set(3, 0, 63, 0);
    set(4, 0, 0, 63);
    for (int i = 0; i < 32; i++) {
        set(5 + i, i * 2, i * 2, i * 2);
    }
    static const int levels[6] = {0, 12, 25, 38, 50, 63};
    int index = 37;
    for (int r = 0; r < 6; r++) {
        for (int g = 0; g < 6; g++) {
            for (int b = 0; b < 6; b++) {
                set(index++, levels[r], levels[g], levels[b]);
            }
        }
    }
    // 37 + 216 = 253: three entries left, some warm tints.
    set(253, 60, 40, 20);
    set(254, 40, 20, 60);
    set(255, 20, 60, 40);
    return p;
}

PaletteBytes sample_palette()
{
    PaletteBytes p = test_palette();
    // The cube's black is the twin of entries 0 and 5, so no table lookup ever lands on it: it holds the bright
    // yellow of highlights, whose own cube entries are ones the cycle turns.
    p[37 * 3] = 63;
    p[37 * 3 + 1] = 63;
    p[37 * 3 + 2] = 22;
    // The file pickers and the name window fill their fields with entry 100: the near black of the wells their
    // art draws, so typed text shows no block behind it.
    p[100 * 3] = 4;
    p[100 * 3 + 1] = 4;
    p[100 * 3 + 2] = 4;
    return p;
}

namespace {

// The nearest of entries 0 to last for every 15-bit colour.
std::vector<uint8_t> nearest_table(const PaletteBytes& palette, int last)
{
    assert(palette.size() == 768);
    // Eight million distances a table: most programs ask for the same palette in every test, so the last
    // few tables are kept.
    struct Made {
        PaletteBytes from;
        int last;
        std::vector<uint8_t> table;
    };
    static std::vector<Made> made;
    for (const Made& m : made) {
        if (m.last == last && m.from == palette) {
            return m.table;
        }
    }
    std::vector<uint8_t> table(32768);
    const uint8_t* entries = palette.data();
    for (int c = 0; c < 32768; c++) {
        int r = ((c >> 10) & 31) * 2;
        int g = ((c >> 5) & 31) * 2;
        int b = (c & 31) * 2;
        int best = 0;
        int best_distance = -1;
        for (int i = 0; i <= last; i++) {
            int pr = entries[i * 3];
            int pg = entries[i * 3 + 1];
            int pb = entries[i * 3 + 2];
            if (pr > 63 || pg > 63 || pb > 63) {
                continue;
            }
            int distance = (pr - r) * (pr - r) + (pg - g) * (pg - g) + (pb - b) * (pb - b);
            if (best_distance < 0 || distance < best_distance) {
                best = i;
                best_distance = distance;
            }
        }
        table[c] = static_cast<uint8_t>(best);
    }
    if (made.size() == 4) {
        made.erase(made.begin());
    }
    made.push_back({palette, last, table});
    return table;
}

} // namespace

std::vector<uint8_t> nearest_color_table(const PaletteBytes& palette)
{
    return nearest_table(palette, 255);
}

std::vector<uint8_t> steady_color_table(const PaletteBytes& palette)
{
    return nearest_table(palette, kFirstCyclingEntry - 1);
}

std::vector<uint8_t> color_table_file(const PaletteBytes& palette, const std::vector<uint8_t>& color_table)
{
    assert(palette.size() == 768 && color_table.size() == 32768);
    std::vector<uint8_t> file(palette);
    file.insert(file.end(), color_table.begin(), color_table.end());
    return file;
}

std::vector<uint8_t> color_table_file(const PaletteBytes& palette)
{
    return color_table_file(palette, nearest_color_table(palette));
}

std::vector<uint8_t> tagged_color_table_file(const PaletteBytes& palette, const std::vector<uint8_t>& color_table,
                                             const std::vector<uint8_t>& intensity, const std::vector<uint8_t>& mix_add,
                                             const std::vector<uint8_t>& mix_mul)
{
    assert(intensity.size() == 65536 && mix_add.size() == 65536 && mix_mul.size() == 65536);
    std::vector<uint8_t> file = color_table_file(palette, color_table);
    const uint8_t tag[4] = {'C', 'W', 'E', 'N'};
    file.insert(file.end(), tag, tag + 4);
    file.insert(file.end(), intensity.begin(), intensity.end());
    file.insert(file.end(), mix_add.begin(), mix_add.end());
    file.insert(file.end(), mix_mul.begin(), mix_mul.end());
    return file;
}

} // namespace drovane::test
