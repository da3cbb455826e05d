// Bitmap font loading: any bytes either fail the load or give a font whose every glyph draws inside
// the cells its own measures promise.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/text.h"
#include "support/scratch.h"

using namespace drovane;

static test::ScratchDir* dir = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = new test::ScratchDir();
    db_init(nullptr, nullptr, dir->path().c_str(), 0);
    colorTable[0] = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextFont parsed{};
    const int parsed_rc = text_font_parse(data, size, &parsed);
    text_font_free(&parsed);

    test::write_file(dir->join("font0.fon"), std::vector<uint8_t>(data, data + size));
    const int rc = VXW_text_init();
    if ((rc == 0) != (parsed_rc == 0)) {
        __builtin_trap(); // the file loader and the byte parser must agree
    }
    if (rc != 0) {
        return 0;
    }

    // One cell per character, with a row and a column to spare for the shadow.
    const int cell = text_max();
    const int pitch = cell + 1;
    std::vector<unsigned char> buf(static_cast<size_t>(pitch) * static_cast<size_t>(text_height() + 1));
    char s[2] = {0, 0};
    for (int c = 1; c < 256; c++) {
        s[0] = static_cast<char>(c);
        text_to_buf(buf.data(), s, cell, pitch, 7 | TEXT_SHADOW | TEXT_UNDERLINE);
        text_to_buf(buf.data(), s, cell, pitch, 7 | TEXT_MONO | TEXT_SHADOW);
    }
    VXW_text_exit();
    return 0;
}
