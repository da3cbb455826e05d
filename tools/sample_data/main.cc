// sample_data DIR: writes the sample data set into DIR.
#include <cstdio>

#include "sample_data/sample_set.h"

// Exit status is 2 for wrong arguments, 1 when the build fails and 0 on success.
int main(int argc, char** argv)
{
    using namespace drovane::sample;
    // The count is tested first because argv[1] may be null without it; an empty DIR is refused
    // too.
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: sample_data DIR\n");
        return 2;
    }
    if (!sample_build(argv[1])) {
        std::fprintf(stderr, "sample_data: could not write the sample data set into %s\n", argv[1]);
        return 1;
    }
    // Printed in pieces as one line, which the last printf ends.
    std::printf("sample_data: wrote the layers");
    for (const SampleLayer& layer : sample_layers()) {
        std::printf(" %s", layer.name);
    }
    std::printf(" into %s\n", argv[1]);
    return 0;
}
