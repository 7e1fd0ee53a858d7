// SPDX-License-Identifier: MIT
// Fixture screens and intro states for the in-process tests, and the plain
// drawing loop.
#include "support/fixtures.h"

#include "data/scroll_text.h"
#include "support/media.h"

//-----------------------------------------------------------------------------
// Screens and states
//-----------------------------------------------------------------------------

SDL_Surface* make_screen(int pitch)
{
    // Red in the top five bits, green in the middle six, blue in the low five, so a raw pixel is
    // one 16-bit value that tests can compare directly.
    constexpr Uint32 r = 0xf800, g = 0x07e0, b = 0x001f;
    if (pitch == 0)
        return SDL_CreateRGBSurface(SDL_SWSURFACE, window_width, window_height, window_bits, r, g,
                                    b, 0);
    // SDL does not take ownership of pixels passed in this way. It marks the surface SDL_PREALLOC,
    // the flag free_screen uses to tell the two kinds of screen apart.
    void* pixels = SDL_calloc(size_t(pitch) * window_height, 1);
    return SDL_CreateRGBSurfaceFrom(pixels, window_width, window_height, window_bits, pitch, r, g,
                                    b, 0);
}

void free_screen(SDL_Surface* surface)
{
    if (surface == nullptr)
        return;
    // The pointer must be read before SDL_FreeSurface, which destroys the struct holding it. For a
    // surface that owns its pixels it stays null, and SDL_free ignores null.
    void* own_pixels = surface->flags & SDL_PREALLOC ? surface->pixels : nullptr;
    SDL_FreeSurface(surface);
    SDL_free(own_pixels);
}

void prepare_intro(IntroState& s, SDL_Surface* screen)
{
    reset_effects(s);
    attach_screen(screen);
    attach_standins(s);
}

void IntroTest::SetUp()
{
    surface = make_screen();
    prepare_intro(s, surface);
    fill(grey);
}

void IntroTest::TearDown()
{
    free_pictures(s);
    // Cleared before the surface goes, so the shared pointer does not outlive the pixels it was
    // attached to.
    screen = nullptr;
    free_screen(surface);
}

void IntroTest::fill(std::uint16_t v)
{
    // A null rectangle means the whole surface. The value is a raw 5-6-5 pixel and is not
    // converted.
    SDL_FillRect(surface, nullptr, v);
}

//-----------------------------------------------------------------------------
// String art
//-----------------------------------------------------------------------------

std::string grid_art(const ScrollerState& s, int first, int width, int cell_from, int cell_to)
{
    std::string art;
    // The grid is indexed slice first, the art is read line by line, so cells make the outer loop.
    // Both cell bounds are inclusive; the slice range is half open.
    for (int c = cell_from; c <= cell_to; ++c) {
        for (int sl = first; sl < first + width; ++sl)
            art += s.scroll_grid[sl][c] != 0 ? '#' : '.';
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
    // The same shape as grid_art's default range, one newline after each line, so the two strings
    // compare directly.
    std::string a;
    for (int c = 0; c < grid_cells; ++c)
        a += std::string(width, '.') + "\n";
    return a;
}

// Font rows 2..14, two cells each.
const char* const heart_art = ".......\n"
                              ".......\n"
                              ".......\n"
                              ".......\n"
                              ".##.##.\n"
                              ".##.##.\n"
                              "#######\n"
                              "#######\n"
                              "#######\n"
                              "#######\n"
                              "#######\n"
                              "#######\n"
                              "#######\n"
                              "#######\n"
                              ".#####.\n"
                              ".#####.\n"
                              "..###..\n"
                              "..###..\n"
                              "...#...\n"
                              "...#...\n"
                              ".......\n"
                              ".......\n"
                              ".......\n"
                              ".......\n"
                              ".......\n"
                              ".......\n";

//-----------------------------------------------------------------------------
// The plain drawing loop
//-----------------------------------------------------------------------------

void plain_store(SDL_Surface* target, int x, int y, int colour)
{
    // The bounds are the window's and not the target's, so a target must be at least that large.
    if (x < 0 || x >= window_width || y < 0 || y >= window_height)
        return;
    // Pitch counts bytes, so the row is found on a byte pointer before x counts pixels: at pitch
    // 700, row 2 starts at byte 1400.
    auto* row = static_cast<std::uint8_t*>(target->pixels) + y * target->pitch;
    reinterpret_cast<std::uint16_t*>(row)[x] = std::uint16_t(colour);
}

static void plain_block(SDL_Surface* target, int x, int y, int colour)
{
    // k runs over (0,0), (1,0), (0,1), (1,1), a 2 x 2 block.
    for (int k = 0; k < 4; ++k)
        plain_store(target, x + k % 2, y + k / 2, colour);
}

void plain_draw(const ScrollerState& s, std::int32_t frame_phase, SDL_Surface* target,
                Layers layers)
{
    for (int sl = 0; sl <= last_shown_slice; ++sl)
        for (int c = 0; c < grid_cells; ++c) {
            // Reading scroll_step ahead draws what plain_shift will later move into slice sl.
            const int v = s.scroll_grid[sl + scroll_step][c];
            if (v == 0)
                continue;
            // The sideways offset ignores the phase and stays fixed for a cell; only the vertical
            // one moves from frame to frame.
            const int dx = s.sine_table[(sl + c) % sine_entries];
            const int dy = s.sine_table[(frame_phase + sl + c) % sine_entries];
            const int x = strip_x + sl + dx, y = strip_y + c + dy;
            // Shadow and letter alternate cell by cell, and blocks overlap, so a later cell's
            // shadow can cover an earlier letter. The loop order is part of the expected picture.
            if (layers != Layers::letters)
                plain_block(target, x + shadow_dx, y + shadow_dy, 0);
            if (layers != Layers::shadows)
                plain_block(target, x, y, v);
        }
}

void plain_shift(ScrollerState& s)
{
    // Going upwards reads each source slice before it is overwritten. Slices beyond
    // last_shown_slice keep their contents.
    for (int sl = 0; sl <= last_shown_slice; ++sl)
        s.scroll_grid[sl] = s.scroll_grid[sl + scroll_step];
}
