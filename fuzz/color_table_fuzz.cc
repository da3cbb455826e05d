// Feeds arbitrary bytes to the colour table loader through its file hooks, then uses the loaded tables.
#include <cstdint>
#include <cstring>

#include "plib/color/color.h"

using namespace drovane;

namespace {

const uint8_t* input = nullptr;
size_t input_size = 0;
size_t position = 0;
int handle_token = 0;

void* open_input(const char*)
{
    position = 0;
    return &handle_token;
}

// Hands out at most 4097 bytes a call, so the loader's piecewise reading is exercised too.
int read_input(void*, void* buffer, size_t count)
{
    size_t n = input_size - position;
    if (n > count) {
        n = count;
    }
    if (n > 4097) {
        n = 4097;
    }
    memcpy(buffer, input + position, n);
    position += n;
    return static_cast<int>(n);
}

int close_input(void*)
{
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    input = data;
    input_size = size;
    colorInitIO(open_input, read_input, close_input);
    if (loadColorTable("color.pal")) {
        int c = size > 0 ? data[size - 1] : 0;
        unsigned char* blend = getColorBlendTable(c);
        int sum = 0;
        if (blend != nullptr) {
            sum += blend[15 * 256 + 255];
            freeColorBlendTable(c);
        }
        sum += calculateColor(static_cast<int>(size) * 977, c);
        sum += colorMixAdd(data[0], c) + colorMixMul(c, data[1]);
        sum += RGB2Color(static_cast<int>(size)) + Color2RGB(c);
        volatile int sink = sum;
        if (colorPushColorPalette()) {
            colorPopColorPalette();
        }
        (void)sink;
    }
    colorsClose();
    return 0;
}
