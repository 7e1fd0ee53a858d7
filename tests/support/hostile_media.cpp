// SPDX-License-Identifier: MIT
// Hostile media: BMP headers of every kind, and XM modules each built around
// one fault, from one sample played once to the songs the module mend is for.
//
// Index
//   Pictures   hostile_art, hostile_bmp, PrintTo
//   Modules    hostile_xm, xm_fault_name, PrintTo
#include "support/hostile_media.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <utility>

//-----------------------------------------------------------------------------
// Pictures
//-----------------------------------------------------------------------------

const char* const hostile_art = "########################"
                                "#......................#"
                                "#.####......######.....#"
                                "#.#..#......#....#.....#"
                                "#.####......######.....#"
                                "#......................#"
                                "#..#..#..#..#..#..#..#.#"
                                "#.#..#..#..#..#..#..#..#"
                                "#......................#"
                                "#.........####.........#"
                                "#........######........#"
                                "#.......########.......#"
                                "#......................#"
                                "#.#.#.#.#.#.#.#.#.#.#.##"
                                "#......................#"
                                "########################";

// The art is one string without line breaks, so this width and the height below must match its
// layout: 16 pieces of 24 characters.
int art_width()
{
    return 24;
}
int art_height()
{
    return 16;
}

namespace {

void put_zeros(Bytes& b, std::size_t n)
{
    b.insert(b.end(), n, 0);
}

bool lit(int x, int y)
{
    // The modulo tiles the art over pictures larger than it; x and y must not be negative.
    return hostile_art[(y % art_height()) * art_width() + x % art_width()] == '#';
}

// White or red in the file's own encoding of a pixel.
std::uint32_t pixel_value(int bits, bool white)
{
    // Lit pixels are white and the others red. The indices 1 and 0 match the first two palette
    // entries hostile_bmp writes.
    switch (bits) {
    case 1:
    case 4:
    case 8:
        return white ? 1 : 0; // palette index
    case 16:
        return white ? 0x7fff : 0x7c00; // 5-5-5
    default:
        return white ? 0xffffff : 0xff0000; // 8-8-8, alpha byte 0
    }
}

void put_row(Bytes& w, const BmpSpec& s, int width, int y)
{
    const std::size_t start = w.size();
    if (s.bits < 8) {
        // Pixels narrower than a byte are packed from the high bits down. One or four bits always
        // fill a byte exactly, so the test for 8 cannot be stepped over.
        unsigned acc = 0, filled = 0;
        for (int x = 0; x < width; ++x) {
            acc = acc << s.bits | pixel_value(s.bits, lit(x, y));
            filled += unsigned(s.bits);
            if (filled == 8)
                put8(w, acc), acc = 0, filled = 0;
        }
        // A last partial byte is moved up to the high bits. Ten 1-bit pixels give one full byte,
        // then two bits shifted left by six, then two bytes of row padding.
        if (filled > 0)
            put8(w, acc << (8 - filled));
    } else {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel_value(s.bits, lit(x, y));
            // Low byte first: a red 24-bit pixel, 0xff0000, goes out as 00 00 ff, which is blue,
            // green, red.
            for (int i = 0; i < s.bits / 8; ++i)
                put8(w, v >> (8 * i) & 0xff);
        }
    }
    // BMP rows fill whole groups of four bytes. The count is taken from the row's own start
    // because the data before it need not end on a multiple of four.
    while ((w.size() - start) % 4 != 0)
        put8(w, 0);
}

// A row as runs of one palette index: an 8-bit run repeats its byte, a 4-bit
// run alternates the two nibbles of its byte, here both the same.
void put_rle_row(Bytes& w, const BmpSpec& s, int width, int y)
{
    // Row 1 of the art, one lit pixel, 22 dark, one lit, becomes the pairs 1 1, 22 0, 1 1 and then
    // the row's end, 0 0.
    for (int x = 0; x < width;) {
        const unsigned v = pixel_value(s.bits, lit(x, y));
        int run = 1;
        // The length is stored in one byte, so a run stops at 255 and a longer stretch continues
        // in another pair. A run is at least 1, since a length of 0 introduces an escape.
        while (x + run < width && run < 255 && pixel_value(s.bits, lit(x + run, y)) == v)
            ++run;
        put8(w, unsigned(run));
        put8(w, s.bits == 4 ? v << 4 | v : v);
        x += run;
    }
    put8(w, 0), put8(w, 0); // end of the row
}

} // namespace

// Zero in a size field of the spec selects the default. The layout follows the drawn values, while
// the stored_ fields change only what the header claims, so a header can contradict the body
// behind it.
Bytes hostile_bmp(const BmpSpec& s)
{
    const int width = s.width != 0 ? s.width : art_width();
    const int height = s.height != 0 ? s.height : art_height();
    // A negative height marks a top-down picture; its absolute value is the number of rows.
    const int rows = height < 0 ? -height : height;
    const bool palette = s.bits <= 8;
    // An explicit size wins; otherwise the alpha mask needs the 124-byte header and everything
    // else gets the 40-byte one.
    const std::uint32_t info = s.info_size != 0 ? s.info_size : s.alpha_mask ? 124 : 40;
    const std::uint32_t colours = palette ? 1u << s.bits : 0;
    // Red alone decides whether colour masks are written, so a spec with only green or blue set
    // gets none. The alpha mask takes precedence over them.
    const bool masks = s.red_mask != 0 && !s.alpha_mask;
    // Masks follow a 40-byte header and open a longer one, at byte 54 either way.
    const std::uint32_t offset = 14 + (masks && info < 52 ? 52 : info) + colours * 4;
    // The format's codes: 0 plain rows, 1 runs of 8-bit pixels, 2 runs of 4-bit pixels, 3 channel
    // masks. Masks are tested first and so win over rle in this field.
    const std::uint32_t compression = s.alpha_mask || masks ? 3 : !s.rle ? 0 : s.bits == 8 ? 1 : 2;

    Bytes w;
    put8(w, 'B');
    put8(w, 'M');
    put32(w, 0); // file size, filled in below
    put32(w, 0);
    // With a 40-byte header and no masks, pixels start at 14 + 40 + 8 = 62 for 1-bit and 14 + 40 +
    // 1024 = 1078 for 8-bit.
    put32(w, offset);
    put32(w, s.stored_info_size != 0 ? s.stored_info_size : info);
    put32(w, std::uint32_t(s.stored_width != as_drawn ? s.stored_width : width));
    put32(w, std::uint32_t(s.stored_height != as_drawn ? s.stored_height : height));
    put16(w, 1);
    put16(w, unsigned(s.bits));
    put32(w, compression);
    put32(w, 0);
    put32(w, 2835);
    put32(w, 2835);
    // Only the declared count changes here; the palette written below keeps its 2, 16 or 256
    // entries.
    put32(w, s.colours_used != 0 ? s.colours_used : colours);
    put32(w, 0);
    if (s.alpha_mask) {
        put32(w, 0x00ff0000);
        put32(w, 0x0000ff00);
        put32(w, 0x000000ff);
        put32(w, 0xff000000); // every pixel's alpha byte is 0
        // 40 header bytes and four masks make 56; zeros fill the rest of the 124.
        put_zeros(w, 124 - 56);
    } else if (masks) {
        put32(w, s.red_mask);
        put32(w, s.green_mask);
        put32(w, s.blue_mask);
        // 40 header bytes and three masks make 52. A 40-byte header needs no filler, its masks
        // simply follow it.
        put_zeros(w, info > 52 ? info - 52 : 0);
    } else {
        // The subtraction is unsigned, so info must be at least 40 here. A header that merely
        // claims to be shorter is made with stored_info_size.
        put_zeros(w, info - 40);
    }
    // Entry 0 is red, entry 1 white and the rest black, so a reader that picks up a wrong index
    // shows black.
    for (std::uint32_t i = 0; i < colours; ++i)
        put32(w, i == 1 ? 0xffffff : i == 0 ? 0xff0000 : 0x000000);
    // Beyond 4096 either way no rows are written, which keeps a picture of huge dimensions down to
    // little more than its headers.
    if (rows <= 4096 && width <= 4096)
        for (int r = 0; r < rows; ++r) {
            // BMP rows run bottom up unless the height is negative. For 16 rows the first one
            // written is y = 15, or y = 0 in a top-down file.
            const int y = height < 0 ? r : rows - 1 - r;
            if (s.rle)
                put_rle_row(w, s, width, y);
            else
                put_row(w, s, width, y);
        }
    if (s.rle)
        put8(w, 0), put8(w, 1); // end of the picture
    // A cut can only shorten the file; a cut_to at or past the end changes nothing.
    if (s.cut_to != 0 && s.cut_to < w.size())
        w.resize(s.cut_to);
    // Taken after the cut, so the size field agrees with the shortened file. At least six bytes
    // must remain for the field at offset 2. The copy is in host order, which matches the file on
    // a little-endian machine.
    const std::uint32_t size = std::uint32_t(w.size());
    std::memcpy(&w[2], &size, 4);
    return w;
}

// GoogleTest finds this overload through the argument's namespace and uses it to describe a
// failing case. Only fields that differ from their defaults add to the text.
void PrintTo(const BmpSpec& s, std::ostream* out)
{
    *out << s.bits << "-bit";
    if (s.width != 0 || s.height != 0)
        *out << ' ' << (s.width != 0 ? s.width : art_width()) << 'x'
             << std::abs(s.height != 0 ? s.height : art_height());
    *out << (s.rle ? " RLE" : "") << (s.alpha_mask ? " with alpha" : "")
         << (s.red_mask != 0 ? " with colour masks" : "") << (s.height < 0 ? " top-down" : "");
    // A dimension stored as drawn prints as 0, so "stored as 70000x0" means that only the width
    // was changed.
    if (s.stored_width != as_drawn || s.stored_height != as_drawn)
        *out << " stored as " << (s.stored_width != as_drawn ? s.stored_width : 0) << 'x'
             << (s.stored_height != as_drawn ? s.stored_height : 0);
    if (s.colours_used != 0)
        *out << ", " << s.colours_used << " colours";
    if (s.info_size != 0)
        *out << ", a " << s.info_size << "-byte header";
    if (s.cut_to != 0)
        *out << ", cut to " << s.cut_to << " bytes";
}

//-----------------------------------------------------------------------------
// Modules
//-----------------------------------------------------------------------------

namespace {

// One sample: a square wave of `bytes` bytes, or silence; loop fields in bytes.
struct XmSample {
    // The length is in bytes for both widths, so a wide sample has half as many frames, and an odd
    // length ends in half a frame.
    std::uint32_t bytes = 32;
    bool wide = false;
    unsigned loop = 1; // 0 none, 1 forward, 2 ping-pong
    std::uint32_t loop_start = 0, loop_length = 32;
    std::uint32_t stored_bytes = 0; // written as the length instead, when not 0
};

struct XmInstrument {
    // The copies share one description, and each copy gets its own header and its own data.
    int samples = 1; // copies of sample; 0: a 29-byte header and nothing else
    XmSample sample;
    bool envelopes = false;  // volume (4 points, sustain) and panning envelopes on
    unsigned note_table = 0; // every note's sample index
    unsigned header_size =
        263; // 241 to 263: fewer of the reserved bytes after the fadeout; under 241, cut short
};

struct XmCell {
    // A zero note or instrument is left out of the packed cell. An effect needs has_effect
    // instead, because number 0 with parameter 0 can be written too.
    int row, channel;
    unsigned note = 0, instrument = 0, effect = 0, parameter = 0;
    bool has_effect = false;
    unsigned pattern = 0;
};

struct XmSong {
    // song_length is written as given and is not derived from orders, so the two must be kept in
    // step by hand.
    unsigned song_length = 1, channels = 2, rows = 64;
    unsigned stored_instruments = 0; // written as the count instead, when not 0
    std::vector<XmInstrument> instruments;
    std::vector<XmCell> cells;
    unsigned patterns = 1, restart = 0;
    std::vector<unsigned> orders; // empty: every order plays pattern 0
};

void put_envelope(Bytes& w, bool on, unsigned value)
{
    // Twelve points of a tick and a value are written, 48 bytes in all, used or not. Only the
    // first four are filled, each value 8 below the last: 64, 56, 48, 40 for the volume envelope.
    const unsigned ticks[4] = {0, 10, 40, 80};
    for (int p = 0; p < 12; ++p) {
        put16(w, on && p < 4 ? ticks[p] : 0);
        put16(w, on && p < 4 ? value - unsigned(p) * 8 : 0);
    }
}

void put_pattern(Bytes& w, const XmSong& song, unsigned pattern)
{
    // The cells are packed into a buffer of their own first, because the pattern header in front
    // of them states their packed size.
    Bytes cells;
    for (unsigned row = 0; row < song.rows; ++row)
        for (unsigned ch = 0; ch < song.channels; ++ch) {
            // The search runs on after a match, so of two cells at the same place the one added
            // last is written.
            const XmCell* c = nullptr;
            for (const XmCell& cell : song.cells)
                if (cell.row == int(row) && cell.channel == int(ch) && cell.pattern == pattern)
                    c = &cell;
            if (c == nullptr) {
                // A packed cell with no fields is the single byte 0x80. hostile_xm counts on this
                // one-byte size when it places a tag at a fixed offset.
                put8(cells, 0x80);
                continue;
            }
            // The high bit marks a packed cell, and the low bits name the fields that follow: 1
            // note, 2 instrument, 8 effect, 16 parameter. Note 49 on instrument 1 becomes 0x83,
            // 49, 1. Bit 4, the volume column, is not set here.
            put8(cells, 0x80 | (c->note != 0 ? 1 : 0) | (c->instrument != 0 ? 2 : 0)
                            | (c->has_effect ? 0x18 : 0));
            if (c->note != 0)
                put8(cells, c->note);
            if (c->instrument != 0)
                put8(cells, c->instrument);
            if (c->has_effect)
                put8(cells, c->effect), put8(cells, c->parameter);
        }
    // Nine header bytes: this length, the packing type, the row count and the packed size. The
    // size sits at offset 7, where hostile_xm reads and patches it.
    put32(w, 9);
    put8(w, 0);
    put16(w, song.rows);
    put16(w, unsigned(cells.size()));
    w.insert(w.end(), cells.begin(), cells.end());
}

void put_sample_data(Bytes& w, const XmSample& s)
{
    const std::uint32_t frames = s.wide ? s.bytes / 2 : s.bytes;
    // XM samples hold differences. The wave is 16 frames at 64 and 16 at -64, so the 8-bit data
    // runs 64, fifteen zeros, 0x80 for the step of -128, fifteen zeros, then 0x80 again, since
    // +128 wraps to the same byte.
    int previous = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const int value = (i / 16) % 2 == 0 ? 64 : -64;
        if (s.wide)
            put16(w, unsigned((value - previous) * 256) & 0xffff);
        else
            put8(w, unsigned(value - previous) & 0xff);
        previous = value;
    }
    // Half a frame cannot come from the loop, so one more byte brings the data to its stated
    // length: 65 bytes are 32 frames and this one.
    if (s.wide && s.bytes % 2 != 0)
        put8(w, 0);
}

void put_instrument(Bytes& w, const XmInstrument& in)
{
    // An instrument without samples ends after its size, name, type and sample count: 4 + 22 + 1 +
    // 2 = 29 bytes.
    if (in.samples == 0) {
        put32(w, 29);
        put_text(w, "empty", 22);
        put8(w, 0);
        put16(w, 0);
        return;
    }
    // The fields up to the fadeout take 241 bytes, and the 22 reserved ones bring the header to
    // 263. hostile_xm patches envelopes and vibrato at fixed offsets in this layout, so the order
    // and widths here must not change.
    put32(w, in.header_size);
    put_text(w, "square", 22);
    put8(w, 0);
    put16(w, unsigned(in.samples));
    // The size of each sample header below: three 32-bit fields, six single bytes and a 22-byte
    // name.
    put32(w, 40);
    for (int n = 0; n < 96; ++n)
        put8(w, in.note_table);
    put_envelope(w, in.envelopes, 64);
    put_envelope(w, in.envelopes, 56);
    put8(w, in.envelopes ? 4 : 0); // points
    put8(w, in.envelopes ? 4 : 0);
    put8(w, 1), put8(w, 0), put8(w, 0); // volume sustain, loop start, loop end
    put8(w, 1), put8(w, 0), put8(w, 0);
    put8(w, in.envelopes ? 3 : 0); // on, sustain
    put8(w, in.envelopes ? 1 : 0);
    put_zeros(w, 4);
    put16(w, in.envelopes ? 512 : 0); // fadeout
    // A size of 200 removes 41 bytes already written, leaving the panning envelope incomplete. Any
    // size from 241 up only changes the number of reserved bytes.
    if (in.header_size >= 241)
        put_zeros(w, in.header_size - 241);
    else // a header that says it ends sooner: the sample headers follow where it says
        w.resize(w.size() - (241 - in.header_size));
    const XmSample& s = in.sample;
    // The format wants all sample headers of an instrument together and then all the data, hence
    // two loops.
    for (int i = 0; i < in.samples; ++i) {
        put32(w, s.stored_bytes != 0 ? s.stored_bytes : s.bytes);
        put32(w, s.loop_start);
        put32(w, s.loop_length);
        put8(w, 48);
        put8(w, 0);
        // The low bits give the loop kind and 0x10 marks 16-bit data. This byte is at offset 14 of
        // the sample header; finetune is at 13 and the relative note at 16, where hostile_xm
        // patches them.
        put8(w, s.loop | (s.wide ? 0x10 : 0));
        put8(w, 128);
        put8(w, 0);
        put8(w, 0);
        put_text(w, "square", 22);
    }
    for (int i = 0; i < in.samples; ++i)
        put_sample_data(w, s);
}

Bytes xm_file(const XmSong& song)
{
    // The fixed texts and version fill 60 bytes. The song header adds 276: its own size field,
    // eight 16-bit fields and 256 orders. The first pattern therefore starts at 336, which the
    // patches in hostile_xm rely on.
    Bytes w;
    put_text(w, "Extended Module: ", 17);
    put_text(w, "hostile", 20);
    put8(w, 0x1a);
    put_text(w, "tavolin tests", 20);
    put16(w, 0x0104);
    put32(w, 276);
    put16(w, song.song_length);
    put16(w, song.restart);
    put16(w, song.channels);
    put16(w, song.patterns);
    // A false count changes only this field; the instruments actually written are still those in
    // the list.
    put16(w, song.stored_instruments != 0 ? song.stored_instruments
                                          : unsigned(song.instruments.size()));
    put16(w, 1); // linear frequencies
    put16(w, 6);
    put16(w, 125);
    // The order table has a fixed 256 entries whatever the song's length; unused ones are 0.
    for (unsigned order = 0; order < 256; ++order)
        put8(w, order < song.orders.size() ? song.orders[order] : 0);
    for (unsigned p = 0; p < song.patterns; ++p)
        put_pattern(w, song, p);
    for (const XmInstrument& in : song.instruments)
        put_instrument(w, in);
    return w;
}

// Channel 0 plays C-4 on instrument 1, its envelopes on, every eighth row,
// and on `other` four rows later; channel 1 holds a note of instrument 2.
XmSong envelope_then(unsigned other, const XmInstrument& last)
{
    XmSong song{.channels = 4};
    // Instruments 1 to 3 exist from the start, so `other` replaces one of them or, as 4, is
    // appended. Replacing number 2 also changes what channel 1 holds.
    song.instruments = {{.envelopes = true}, {}, {}};
    if (other == 4)
        song.instruments.push_back(last);
    else
        song.instruments[other - 1] = last;
    // Instrument 1 sounds on rows 0, 8, ... 56 and `other` on 4, 12, ... 60, so each change of
    // instrument happens while the envelope of the previous one has run.
    for (int row = 0; row < 64; row += 8) {
        song.cells.push_back({.row = row, .channel = 0, .note = 49, .instrument = 1});
        song.cells.push_back({.row = row + 4, .channel = 0, .note = 49, .instrument = other});
    }
    song.cells.push_back({.row = 0, .channel = 1, .note = 37, .instrument = 2});
    return song;
}

// One looping sample played at every pitch, C-0 to B-7, a note a row: the
// player oversteps a short loop only at some pitches.
XmSong one_loop(const XmSample& sample)
{
    XmSong song{.rows = 96};
    song.instruments = {{.sample = sample}};
    // Rows count from 0 and notes from 1, so row 0 plays note 1 and row 95 plays note 96, the last
    // in the note table.
    for (int row = 0; row < 96; ++row)
        song.cells.push_back(
            {.row = row, .channel = 0, .note = 1 + unsigned(row), .instrument = 1});
    return song;
}

// Builds the song that carries or exposes each fault. Some faults are complete here; for others
// this gives only a suitable song, and hostile_xm then changes bytes in the finished file.
XmSong song_for(XmFault fault)
{
    constexpr unsigned past_samples = 255;
    switch (fault) {
    case XmFault::empty_instrument:
        return envelope_then(4, {.samples = 0});
    case XmFault::empty_instrument_unplayed: {
        // The empty instrument becomes number 4, while the cells name only 1 and 2, so it is
        // loaded but no note refers to it.
        XmSong song = envelope_then(2, {});
        song.instruments.push_back({.samples = 0});
        return song;
    }
    case XmFault::table_past_samples:
        return envelope_then(3, {.note_table = past_samples});
    case XmFault::table_past_full_instrument:
        return envelope_then(
            3,
            {.samples = 16, .sample = {.bytes = 8, .loop_length = 8}, .note_table = past_samples});
    case XmFault::table_past_short_header:
        // At 241 bytes the reserved bytes are gone and the sample headers follow the fadeout
        // directly.
        return envelope_then(3, {.note_table = past_samples, .header_size = 241});
    case XmFault::samples_under_short_header:
        return envelope_then(3, {.header_size = 200});
    case XmFault::instrument_past_count: {
        // The song has three instruments; every note on the third is redirected to number 9, which
        // does not exist.
        XmSong song = envelope_then(3, {});
        for (XmCell& c : song.cells)
            if (c.instrument == 3)
                c.instrument = 9;
        return song;
    }
    case XmFault::note_past_table: {
        XmSong song = envelope_then(2, {});
        // The note table covers 96 notes, so 120 indexes beyond it. Row 2 of channel 0 is free
        // between the notes on rows 0 and 4.
        song.cells.push_back({.row = 2, .channel = 0, .note = 120, .instrument = 2});
        return song;
    }
    case XmFault::jump_past_end: {
        // With two orders of one row each, the jump to order 5 takes effect at once. The break in
        // the other channel shares that row, so both act together.
        XmSong song{.song_length = 2, .rows = 1};
        song.instruments = {{}};
        song.cells = {{.row = 0,
                       .channel = 0,
                       .note = 49,
                       .instrument = 1,
                       .effect = 0xb,
                       .parameter = 5,
                       .has_effect = true},
                      {.row = 0, .channel = 1, .effect = 0xd, .has_effect = true}};
        return song;
    }
    case XmFault::envelope_loop_past_points:
    case XmFault::envelope_sustain_past_points:
    case XmFault::envelope_points_past_12:
    case XmFault::envelope_values_high:
    case XmFault::envelope_values_negative:
    case XmFault::envelope_ticks_backwards: {
        // These six share a plain song with one note on an instrument whose envelopes are on; the
        // faulty points, loops or ticks are patched in afterwards.
        XmSong song;
        song.instruments = {{.envelopes = true}};
        song.cells = {{.row = 0, .channel = 0, .note = 49, .instrument = 1}};
        return song;
    }
    case XmFault::envelope_position_no_points:
    case XmFault::envelope_position_past_table:
    case XmFault::envelope_position_no_samples: {
        // The channel's voice keeps instrument 1's envelope when instrument 2
        // has none to start: L10 then reads instrument 2's point count. LFF
        // on the last instrument names a point past its table, as the player
        // counts (its last point is at tick 80), and past the instruments.
        const bool past = fault == XmFault::envelope_position_past_table;
        XmSong song =
            past ? envelope_then(3, {.envelopes = true})
                 : envelope_then(
                       2, {.samples = fault == XmFault::envelope_position_no_samples ? 0 : 1});
        // Rows 5, 13, ... 61 each come one row after the note on the second instrument, so the
        // position command meets the channel in the state that note left.
        for (int row = 5; row < 64; row += 8)
            song.cells.push_back({.row = row,
                                  .channel = 0,
                                  .effect = 0x15,
                                  .parameter = past ? 0xffu : 0x10u,
                                  .has_effect = true});
        return song;
    }
    case XmFault::porta_up_past_top:
    case XmFault::porta_down_past_bottom:
    case XmFault::porta_under_vibrato: {
        const bool up = fault != XmFault::porta_down_past_bottom;
        XmSong song;
        song.instruments = {{}};
        song.cells = {{.row = 0, .channel = 0, .note = 49, .instrument = 1}};
        // 255 is the largest slide parameter. The row counts set how far the pitch travels; the
        // vibrato case needs two rows of sliding and gets its vibrato bytes in hostile_xm.
        const int rows = fault == XmFault::porta_under_vibrato ? 2 : up ? 10 : 30;
        for (int row = 0; row < rows; ++row) {
            // Row 0 puts the slide on the note's own cell, already the last in the list. Later
            // rows add a bare cell first, so back() is always the row being filled.
            if (row > 0)
                song.cells.push_back({.row = row, .channel = 0});
            song.cells.back().effect = up ? 0x01 : 0x02;
            song.cells.back().parameter = 0xff;
            song.cells.back().has_effect = true;
        }
        return song;
    }
    case XmFault::mod_tag_in_pattern:
    case XmFault::mod_near_tag_in_pattern: {
        // Long enough for byte 1080 to fall in the pattern's empty cells.
        XmSong song{.channels = 4, .rows = 256};
        // The cells start at 345. The one note takes three bytes and each empty cell one, 1026 in
        // all up to offset 1370, so 1079 and 1080 are empty cells.
        song.instruments = {{}};
        song.cells = {{.row = 0, .channel = 0, .note = 49, .instrument = 1}};
        return song;
    }
    case XmFault::porta_after_break:
    case XmFault::porta_after_jump:
    case XmFault::porta_in_pattern_loop:
    case XmFault::porta_after_restart: {
        XmSong song{.channels = 3, .rows = 8};
        song.instruments = {{}};
        const auto cell = [](int row, int channel, unsigned effect, unsigned parameter,
                             unsigned pattern) {
            return XmCell{.row = row,
                          .channel = channel,
                          .effect = effect,
                          .parameter = parameter,
                          .has_effect = true,
                          .pattern = pattern};
        };
        song.cells = {{.row = 0, .channel = 0, .note = 49, .instrument = 1}};
        // For the jump and the restart the slides sit in pattern 1, so they are on the first rows
        // reached when that pattern is entered. The other two keep them in pattern 0 with the
        // note.
        const bool own_pattern =
            fault == XmFault::porta_after_jump || fault == XmFault::porta_after_restart;
        const unsigned slides = own_pattern ? 1 : 0;
        // The first slide is on the row where play lands: row 5 after the break, row 4 at the
        // loop's start, row 0 when a pattern is entered from the top.
        const int first = fault == XmFault::porta_after_break     ? 5
                        : fault == XmFault::porta_in_pattern_loop ? 4
                                                                  : 0;
        song.cells.push_back(cell(first, 0, 0x02, 0xff, slides));
        song.cells.push_back(cell(first + 1, 0, 0x02, 0xff, slides));
        switch (fault) {
        case XmFault::porta_after_break: // order 0's break to row 5 of order 1
            // Both orders play pattern 0, as the order list is empty. Order 0 breaks from row 7 to
            // row 5 of order 1, directly onto the slides.
            song.song_length = 2;
            song.cells.push_back(cell(7, 1, 0x0d, 0x05, 0));
            break;
        case XmFault::porta_in_pattern_loop:
            // E60 on row 4 marks the loop's start and E63 on row 5 repeats it three times, so the
            // two slide rows are played four times.
            song.cells.push_back(cell(4, 1, 0x0e, 0x60, 0));
            song.cells.push_back(cell(5, 1, 0x0e, 0x63, 0));
            break;
        case XmFault::porta_after_jump:
            // The slides' pattern at orders 1 and 3, a note between: order 1
            // jumps to 3 (and order 3 to itself, which the player skips).
            song.song_length = 4;
            song.patterns = 3;
            song.orders = {0, 1, 2, 1};
            song.cells.push_back(cell(7, 1, 0x0b, 0x03, 1));
            song.cells.push_back({.row = 0, .channel = 0, .note = 49, .pattern = 2});
            break;
        default: // the player goes on past the end at the slides' order
            // Order 1 is the last and also the restart position, so the song ends in the slides'
            // pattern and begins again at its top.
            song.song_length = song.patterns = 2;
            song.orders = {0, 1};
            song.restart = 1;
            break;
        }
        return song;
    }
    case XmFault::porta_after_tone_porta: {
        XmSong song{.rows = 8};
        song.instruments = {{}};
        const auto slide = [](int row, unsigned note, unsigned effect, unsigned parameter) {
            return XmCell{.row = row,
                          .channel = 0,
                          .note = note,
                          .effect = effect,
                          .parameter = parameter,
                          .has_effect = true};
        };
        // Row 1 aims at note 96 at the slowest speed, so the target is still far off when row 2
        // slides down. Rows 3 and 4 resume towards it at full speed, and rows 5 and 6 slide up
        // from there.
        song.cells = {{.row = 0, .channel = 0, .note = 49, .instrument = 1},
                      slide(1, 96, 0x03, 0x01),
                      slide(2, 0, 0x02, 0xff),
                      slide(3, 0, 0x03, 0xff),
                      slide(4, 0, 0x03, 0xff),
                      slide(5, 0, 0x01, 0xff),
                      slide(6, 0, 0x01, 0xff)};
        return song;
    }
    case XmFault::ping_pong_one_byte:
        // Start and end of the loop fall together after one frame, the shortest 8-bit loop that is
        // not empty.
        return one_loop({.bytes = 1, .loop = 2, .loop_length = 1});
    case XmFault::ping_pong_one_frame:
        // The same single frame in 16-bit data, where it takes two bytes.
        return one_loop({.bytes = 2, .wide = true, .loop = 2, .loop_length = 2});
    case XmFault::ping_pong_odd_bytes:
        // In 16-bit data a start of 1 lies inside a frame and a length of 1 is half of one, so
        // neither converts to whole frames.
        return one_loop(
            {.bytes = 2000, .wide = true, .loop = 2, .loop_start = 1, .loop_length = 1});
    case XmFault::ping_pong_four_frames: {
        // B-7 slid up as far as the player goes.
        XmSong song;
        // Eight bytes of 16-bit data are four frames, all of them in the loop.
        song.instruments = {{.sample = {.bytes = 8, .wide = true, .loop = 2, .loop_length = 8}}};
        for (int row = 0; row < 10; ++row)
            song.cells.push_back({.row = row,
                                  .channel = 0,
                                  .note = row == 0 ? 96u : 0u,
                                  .instrument = row == 0 ? 1u : 0u,
                                  .effect = 0x01,
                                  .parameter = 0xff,
                                  .has_effect = true});
        return song;
    }
    // Faults with no case of their own get one note on one sample. Most of them are made later by
    // patching bytes; the 16-bit, cut, count and finetune variants start here.
    default: {
        XmSong song;
        const bool wide = fault == XmFault::odd_16bit;
        // The wide sample is 65 bytes, 32 frames and a half, while its loop covers only the 64
        // bytes of whole frames.
        XmSample s{.bytes = wide ? 65u : 32u, .wide = wide, .loop_length = wide ? 64u : 32u};
        if (fault == XmFault::sample_cut)
            s.stored_bytes = s.bytes + 100000;
        song.instruments = {{.sample = s}};
        song.cells = {{.row = 0,
                       .channel = 0,
                       .note = fault == XmFault::finetune_high_amiga ? 60u : 49u,
                       .instrument = 1}};
        // The header claims 300 instruments and one follows.
        if (fault == XmFault::counts)
            song.stored_instruments = 300;
        return song;
    }
    }
}

} // namespace

// Builds a complete module first and then edits it in place. The edits run in a fixed order:
// signatures, then instrument and sample fields, then the pattern cut. A fault matching none of
// them returns the file as song_for shaped it.
Bytes hostile_xm(XmFault fault)
{
    Bytes w = xm_file(song_for(fault));
    // Replaces the first two letters of the XM signature, leaving the rest of the file as it was.
    if (fault == XmFault::mp3_sync)
        w[0] = w[1] = 0xff;
    // Overwrites without a terminator and without changing the length, so later offsets stay
    // valid.
    const auto put_text_at = [&](std::size_t at, const char* text) {
        std::memcpy(&w[at], text, std::strlen(text));
    };
    switch (fault) {
    case XmFault::mod_tag_in_pattern:
    case XmFault::mod_near_tag_in_pattern: {
        // The empty cell at 1079 becomes one of all five fields, the tag its
        // note, instrument, volume and effect, and the pattern grows by five.
        constexpr std::size_t cell = 1079, packed_size_at = 60 + 276 + 7;
        const char* tag = fault == XmFault::mod_tag_in_pattern ? "M.K." : "FLT5";
        // 0x9f is a packed cell with all five fields present. It stands at 1079, which puts the
        // four tag characters at 1080 to 1083 and a zero parameter after them.
        const std::uint8_t fields[6] = {0x9f,
                                        std::uint8_t(tag[0]),
                                        std::uint8_t(tag[1]),
                                        std::uint8_t(tag[2]),
                                        std::uint8_t(tag[3]),
                                        0};
        w.erase(w.begin() + cell);
        w.insert(w.begin() + cell, std::begin(fields), std::end(fields));
        // One byte became six, so the stored size must grow by five or the instruments would no
        // longer start where the pattern ends: 1026 turns into 1031, stored as 07 04.
        const unsigned size = unsigned(w[packed_size_at] | w[packed_size_at + 1] << 8) + 5;
        w[packed_size_at] = std::uint8_t(size), w[packed_size_at + 1] = std::uint8_t(size >> 8);
        break;
    }
    case XmFault::s3m_tag_in_tracker_name:
        // Offset 44 lies within the tracker name, at 38 to 57, so the music data is unaffected.
        put_text_at(44, "SCRM");
        break;
    case XmFault::stm_signature_in_song_name:
    case XmFault::stm_signature_untyped:
        // The song name occupies 17 to 36, so both the signature and the byte at 29 stay inside
        // it. That byte is all that differs between these two faults.
        put_text_at(20, "!Scream!");
        w[29] = fault == XmFault::stm_signature_in_song_name ? 2 : ' ';
        break;
    case XmFault::stx_signatures:
        put_text_at(20, "!Scream!");
        // Offset 60 holds the song header's size, so this tag replaces the 276 there.
        put_text_at(60, "SCRM");
        break;
    case XmFault::imf_signatures:
        put_text_at(60, "IM10");
        // Clears every sixteenth byte from 79 to 575. Offsets 335 and 351 fall on either side of
        // the pattern header, so the packed size read below is intact.
        for (std::size_t at = 64 + 15; at < 64 + 512; at += 16)
            w[at] = 0;
        break;
    default:
        break;
    }
    // The first instrument's header, and its first sample's, follow the one pattern.
    const std::size_t pattern = 60 + 276;
    // Read after the tag edits so that it sees the grown size. The sum holds for a file with a
    // single pattern: a default 64-row song with one plain note has 130 packed bytes, which puts
    // the instrument at 475.
    const std::size_t instrument = pattern + 9 + unsigned(w[pattern + 7] | w[pattern + 8] << 8);
    // Holds only for a first instrument with the full 263-byte header, so a fault patched through
    // this offset must keep the default header size.
    const std::size_t sample = instrument + 263;
    const auto envelope = [&](unsigned points, unsigned sustain, unsigned loop_start,
                              unsigned loop_end, unsigned flags) {
        // Offset 225 is the volume envelope's point count; the panning envelope's, at 226, is left
        // alone.
        w[instrument + 225] = std::uint8_t(points);
        w[instrument + 227] = std::uint8_t(sustain);
        w[instrument + 228] = std::uint8_t(loop_start);
        w[instrument + 229] = std::uint8_t(loop_end);
        w[instrument + 233] = std::uint8_t(flags); // 1 on, 2 sustain, 4 loop
    };
    const auto point_values = [&](unsigned value) {
        // The volume envelope's points start at 129, four bytes each, with the value in the second
        // pair. Ticks are kept.
        for (std::size_t p = 0; p < 4; ++p) {
            w[instrument + 129 + 4 * p + 2] = std::uint8_t(value);
            w[instrument + 129 + 4 * p + 3] = std::uint8_t(value >> 8);
        }
    };
    switch (fault) {
    case XmFault::envelope_loop_past_points:
        // Three points with a loop from 189 back to 2; flags 5 switch on the envelope and the loop
        // but not the sustain.
        envelope(3, 1, 189, 2, 5);
        break;
    case XmFault::envelope_sustain_past_points:
        // The sustain point is 200 in an envelope of four; flags 3 make it count.
        envelope(4, 200, 0, 0, 3);
        break;
    case XmFault::envelope_points_past_12:
        // The table has room for 12 points, so both the count of 40 and the loop from 30 to 35
        // reach beyond it.
        envelope(40, 1, 30, 35, 5);
        break;
    case XmFault::envelope_values_high:
        point_values(0x1f00);
        break;
    case XmFault::envelope_values_negative:
        // As a signed 16-bit number 0xff00 is -256.
        point_values(0xff00);
        break;
    case XmFault::envelope_ticks_backwards:
        for (std::size_t p = 0; p < 4; ++p) {
            // The ticks fall from 65316 to 65280 to 63742 where they should rise, and the values
            // alternate between 64 and 0 so that the segments between them slope steeply.
            const unsigned tick = std::array<unsigned, 4>{0xff24, 0xff00, 0xf8fe, 0xff00}[p];
            w[instrument + 129 + 4 * p] = std::uint8_t(tick);
            w[instrument + 129 + 4 * p + 1] = std::uint8_t(tick >> 8);
            w[instrument + 129 + 4 * p + 2] = std::uint8_t(p % 2 == 0 ? 64 : 0);
            w[instrument + 129 + 4 * p + 3] = 0;
        }
        break;
    case XmFault::relative_note_high:
        w[sample + 16] = 127;
        break;
    case XmFault::name_high_bytes:
        // Offsets 19 and 27 are in the song name; 39, 43 and 55 are in the tracker name.
        for (const std::size_t at : {19, 27, 39, 43, 55})
            w[at] = 0xe9;
        break;
    case XmFault::finetune_high_amiga:
        // Clearing it turns off the linear frequencies xm_file asked for. The finetune of 116 then
        // applies to the higher note, 60, that song_for picks for this fault.
        w[74] = 0; // the frequency table's flag
        w[sample + 13] = 116;
        break;
    case XmFault::porta_under_vibrato: // type, sweep, depth, rate
        // Offsets 235 to 238 are the four bytes put_instrument leaves at zero between the envelope
        // flags and the fadeout.
        for (const auto [at, value] : {std::pair{235, 1}, {236, 0}, {237, 0xff}, {238, 0x20}})
            w[instrument + std::size_t(at)] = std::uint8_t(value);
        break;
    default:
        break;
    }
    if (fault == XmFault::pattern_cut) {
        // The pattern declares 60000 bytes more data than it has, and the
        // file ends after its data.
        const std::size_t size_at = 60 + 276 + 7;
        const unsigned size = unsigned(w[size_at] | w[size_at + 1] << 8);
        // Everything after the pattern's data goes, the instruments included, though the header
        // still counts them. The raised size still fits its 16 bits: 130 becomes 60130.
        w.resize(size_at + 2 + size);
        w[size_at] = std::uint8_t(size + 60000), w[size_at + 1] = std::uint8_t((size + 60000) >> 8);
    }
    return w;
}

std::string xm_fault_name(XmFault fault)
{
    // Indexed by the enumerator's value, so the order must follow XmFault exactly.
    constexpr const char* names[] = {
        "none",
        "mp3_sync",
        "odd_16bit",
        "sample_cut",
        "pattern_cut",
        "counts",
        "empty_instrument",
        "table_past_samples",
        "table_past_full_instrument",
        "empty_instrument_unplayed",
        "instrument_past_count",
        "note_past_table",
        "jump_past_end",
        "ping_pong_one_byte",
        "ping_pong_one_frame",
        "ping_pong_odd_bytes",
        "ping_pong_four_frames",
        "table_past_short_header",
        "samples_under_short_header",
        "envelope_loop_past_points",
        "envelope_sustain_past_points",
        "envelope_points_past_12",
        "envelope_values_high",
        "envelope_values_negative",
        "envelope_ticks_backwards",
        "envelope_position_no_points",
        "envelope_position_past_table",
        "envelope_position_no_samples",
        "relative_note_high",
        "porta_up_past_top",
        "porta_down_past_bottom",
        "name_high_bytes",
        "mod_tag_in_pattern",
        "mod_near_tag_in_pattern",
        "s3m_tag_in_tracker_name",
        "stm_signature_in_song_name",
        "stm_signature_untyped",
        "stx_signatures",
        "imf_signatures",
        "porta_after_break",
        "porta_after_jump",
        "porta_in_pattern_loop",
        "porta_after_restart",
        "porta_under_vibrato",
        "finetune_high_amiga",
        "porta_after_tone_porta",
    };
    // This compares the count alone and assumes porta_after_tone_porta is the last enumerator. Two
    // names swapped would still compile, and a fault added at the end needs both a name and a
    // change here.
    static_assert(std::size(names) == std::size_t(XmFault::porta_after_tone_porta) + 1,
                  "a name for every fault");
    return names[int(fault)];
}

void PrintTo(XmFault fault, std::ostream* out)
{
    *out << xm_fault_name(fault);
}
