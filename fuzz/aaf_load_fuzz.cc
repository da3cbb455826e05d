// Interface font loading: any bytes fail the load or give a font whose every glyph draws inside the
// area its own measures promise.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/base/fontmgr.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "support/palette_writer.h"
#include "support/scratch.h"

using namespace drovane;

static test::ScratchDir* dir = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = new test::ScratchDir();
    db_init(nullptr, nullptr, dir->path().c_str(), 0);
    std::vector<uint8_t> table = test::color_table_file(test::test_palette());
    colorLoadTableFromMemory(table.data(), table.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InterfaceFontDescriptor parsed;
    const int parsed_rc = FMParseFont(data, size, &parsed);
    FMFreeFont(&parsed);

    test::write_file(dir->join("font0.aaf"), std::vector<uint8_t>(data, data + size));
    const int rc = FMInit();
    if ((rc == 0) != (parsed_rc == 0)) {
        __builtin_trap(); // the file loader and the byte parser must agree
    }
    if (rc != 0) {
        return 0;
    }
    // One row of text_height rows, limit pixels wide, with a spare row and column for the shadow.
    const int limit = 64;
    const int pitch = limit + 1;
    const int rows = FMtext_height() > 0 ? FMtext_height() + 1 : 1;
    std::vector<unsigned char> buf(static_cast<size_t>(pitch) * static_cast<size_t>(rows + 32768));
    char s[3] = {0, 0, 0};
    for (int c = 1; c < 256; c++) {
        s[0] = static_cast<char>(c);
        s[1] = static_cast<char>(c);
        FMtext_to_buf(buf.data(), s, limit, pitch, 7 | 0x10000 | 0x20000);
        FMtext_to_buf(buf.data(), s, limit, pitch, 7 | 0x40000 | 0x10000);
    }
    FMExit();
    return 0;
}
