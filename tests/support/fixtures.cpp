// Fixture pictures and intro states for the in-process tests.
#include "draw/pixel.h"
#include "support/fixtures.h"

#include "data/scroll_text.h"
#include "effects/scroller.h"

SDL_Surface* make_screen(int pitch)
{
    if (pitch == 0)
        return SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    void* pixels = SDL_calloc(size_t(pitch) * 240, 1);
    return SDL_CreateRGBSurfaceFrom(pixels, 320, 240, 16, pitch, 0xf800, 0x07e0, 0x001f, 0);
}

SDL_Surface* make_picture(int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* p = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x0000ff, 0x00ff00, 0xff0000, 0);
    SDL_FillRect(p, nullptr, SDL_MapRGB(p->format, r, g, b));
    return p;
}

SDL_Surface* make_background()
{
    SDL_Surface* p = make_picture(320, 240, 0, 0, 0);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            Uint8* px = static_cast<Uint8*>(p->pixels) + y * p->pitch + x * 3;
            px[0] = Uint8(40 + x / 4);
            px[1] = Uint8(60 + y / 4);
            px[2] = Uint8(90);
        }
    return p;
}

void prepare_intro(IntroState& s, SDL_Surface* screen)
{
    reset_effects(s);
    attach_screen(screen);
    s.background_image = make_background();
    for (int i = 0; i < slide_count; ++i)
        s.slide_images[i] = make_picture(128, 120, Uint8(16 * i), Uint8(255 - 16 * i), Uint8(7 * i));
}

void free_pictures_of(IntroState& s)
{
    for (SDL_Surface*& p : s.slide_images) {
        SDL_FreeSurface(p);
        p = nullptr;
    }
    SDL_FreeSurface(s.background_image);
    s.background_image = nullptr;
}

std::string grid_art(const IntroState& s, int first, int width, int cell_from, int cell_to)
{
    std::string art;
    for (int c = cell_from; c <= cell_to; ++c) {
        for (int sl = first; sl < first + width; ++sl)
            art += s.scroller.scroll_grid[sl][c] != 0 ? '#' : '.';
        art += '\n';
    }
    return art;
}

int text_index_of(char ch)
{
    for (std::size_t i = 0; i < scroll_text_length; ++i)
        if (scroll_text[i] == ch)
            return int(i);
    return -1;
}

std::string blank_art(int width)
{
    std::string a;
    for (int c = 0; c < grid_cells; ++c)
        a += std::string(width, '.') + "\n";
    return a;
}

const char* const heart_art =
    ".......\n.......\n.......\n.......\n"   // font rows 2, 3
    ".##.##.\n.##.##.\n"                     // row 4
    "#######\n#######\n#######\n#######\n"   // rows 5, 6
    "#######\n#######\n#######\n#######\n"   // rows 7, 8
    ".#####.\n.#####.\n"                     // row 9
    "..###..\n..###..\n"                     // row 10
    "...#...\n...#...\n"                     // row 11
    ".......\n.......\n.......\n.......\n.......\n.......\n";  // rows 12..14
