// The wrist computer.
#include "game/screens/wristal.h"

namespace drovane {

int wrx_init()
{
    return 0;
}

int save_wristal(DB_FILE* /*stream*/)
{
    return 0;
}

int load_wristal(DB_FILE* /*stream*/)
{
    return 0;
}

// pending: the wrist computer's pages.
int wristal(int /*page*/)
{
    return 0;
}

} // namespace drovane
