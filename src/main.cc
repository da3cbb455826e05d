// Program entry.
#include <cstdio>

int main(int, char**)
{
    std::puts("drovane: the engine is being built; the game cannot start yet.");
    return 0;
}
