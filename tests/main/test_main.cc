// Test entry: every test runs headless on SDL's dummy drivers, whoever starts the binary.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// When DROVANE_TEST_COUNTS names a directory, leaves "PASSED FAILED SKIPPED" in PROGRAM.counts there, so
// that tools/test can count test cases (skipped ones apart) while ctest runs one process per program.
void write_counts(const char* program)
{
    const char* dir = std::getenv("DROVANE_TEST_COUNTS");
    if (dir == nullptr || *dir == '\0') {
        return;
    }
    const char* slash = std::strrchr(program, '/');
    std::string path = std::string(dir) + "/" + (slash != nullptr ? slash + 1 : program) + ".counts";
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        return;
    }
    const testing::UnitTest* unit = testing::UnitTest::GetInstance();
    std::fprintf(out, "%d %d %d\n", unit->successful_test_count(), unit->failed_test_count(),
                 unit->skipped_test_count());
    std::fclose(out);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    write_counts(argc > 0 ? argv[0] : "test");
    return result;
}
