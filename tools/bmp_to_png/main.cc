// bmp_to_png IN.bmp OUT.png: converts a screenshot of the game to PNG (for the README's picture).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bmp_to_png IN.bmp OUT.png\n");
        return 2;
    }
    SDL_Surface* picture = SDL_LoadBMP(argv[1]);
    if (picture == nullptr) {
        std::fprintf(stderr, "bmp_to_png: cannot read %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    int status = IMG_SavePNG(picture, argv[2]) == 0 ? 0 : 1;
    if (status != 0) {
        std::fprintf(stderr, "bmp_to_png: cannot write %s: %s\n", argv[2], IMG_GetError());
    }
    SDL_FreeSurface(picture);
    return status;
}
