// Writes a stand-in res/ for the window tests while the real pictures are not
// built: a background and sixteen slides as 24-bit BMPs, in cool colours only,
// so that the scroller's red-to-yellow letters stand out from everything else.
// No music: without it the intro runs silent.
#include <SDL.h>

#include <cstdio>
#include <string>

namespace {

bool save(SDL_Surface* picture, const std::string& path)
{
    if (SDL_SaveBMP(picture, path.c_str()) != 0) {
        std::fprintf(stderr, "make_fixture_res: cannot write %s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

SDL_Surface* make_picture(int w, int h, int shade)
{
    SDL_Surface* p = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(p->pixels) + y * p->pitch;
        for (int x = 0; x < w; ++x) {
            // Bytes are B, G, R with these masks on a little-endian machine.
            row[x * 3 + 0] = Uint8(96 + ((x / 8 + y / 8) % 2) * 64);
            row[x * 3 + 1] = Uint8((y * 160 / h + shade) % 256);
            row[x * 3 + 2] = Uint8(x * 40 / w);
        }
    }
    return p;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fixture_res RES_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    SDL_Surface* back = make_picture(320, 240, 0);
    bool ok = save(back, folder + "/back.dat");
    SDL_FreeSurface(back);
    for (int i = 0; i < 16 && ok; ++i) {
        SDL_Surface* slide = make_picture(120, 100, 40 + i * 12);
        ok = save(slide, folder + "/sl" + std::to_string(i) + ".dat");
        SDL_FreeSurface(slide);
    }
    return ok ? 0 : 1;
}
