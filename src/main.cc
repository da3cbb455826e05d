// Program entry.
// Up the layers: the program's entry starts the game shell, which brings up every layer.
#include <SDL.h>

#include "game/shell/game_main.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

int main(int argc, char** argv)
{
    SDL_ShowCursor(SDL_DISABLE);
    VXW95_isActive = true;
    return vxw_main(argc, argv);
}

} // namespace drovane

int main(int argc, char** argv)
{
    return drovane::main(argc, argv);
}
