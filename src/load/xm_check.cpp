// SPDX-License-Identifier: MIT
// The XM structure check: the file header and its counts, then a walk over
// every pattern and every instrument with its sample headers and sample data,
// each of which must end inside the file. Then the mends: what a module may
// hold and trackers play, but the module player reads out of bounds on, is
// rewritten in memory into what plays the same without the fault.
//
// Index
//   Check   check_file_header (with the other loaders' claims), check_patterns,
//           check_instrument, check_xm
//   Mend    mend_names, scan_cells, mend_loops, mend_finetunes, mend_envelopes,
//           mend_relative_notes
//   Slides  join, note_period, play_cell, walk_order, mend_slides
//   Samples silent_sample_needed, with_silent_samples, mend_xm
#include "load/xm_check.h"

#include "load/module_claim.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

constexpr char xm_magic[] = "Extended Module: ";
constexpr std::size_t magic_size = sizeof xm_magic - 1;
constexpr std::size_t header_fields_at = 60; // the header size, counted from here
constexpr std::size_t order_table_size = 256;
constexpr std::uint32_t pattern_header_size = 9;
constexpr std::uint32_t empty_instrument_size = 29;
constexpr std::uint32_t instrument_size = 263; // with samples, as players read it
// How much of a header with samples the module library reads whatever its size
// says: it skips forward to a larger size but never back to a smaller one.
constexpr std::uint32_t player_instrument_read = 241;
constexpr std::uint32_t sample_header_size = 40;
constexpr std::uint32_t max_samples = 16;
constexpr unsigned sample_16_bit = 0x10;
constexpr unsigned loop_bits = 0x03, forward_loop = 0x01, ping_pong_loop = 0x02;
constexpr std::size_t note_table_at = 33; // in the instrument header
constexpr unsigned notes = 96;            // C-0 to B-7; 97 is key off
constexpr unsigned max_channels = 32, max_instruments = 128;
constexpr unsigned jump_effect = 0x0b, break_effect = 0x0d;
constexpr unsigned envelope_position_effect = 0x15; // Lxx
constexpr unsigned player_envelope_points = 32;     // the player's table, Lxx's index into it
// The instrument header's two envelopes, volume first: 12 points of a 16-bit
// tick and a 16-bit value, then their point counts, sustain, loop start and
// loop end points, and flags.
constexpr std::size_t envelope_points_at[2] = {129, 177};
constexpr std::size_t point_count_at[2] = {225, 226};
constexpr std::size_t sustain_at[2] = {227, 230}; // loop start and end follow
constexpr std::size_t envelope_flags_at[2] = {233, 234};
constexpr unsigned envelope_on = 0x01, envelope_sustain = 0x02, envelope_loop = 0x04;
constexpr unsigned max_points = 12;
constexpr int max_point_value = 64;
constexpr std::size_t finetune_at = 13, relative_note_at = 16; // in the sample header, signed
constexpr int top_note = 119; // B-9, counted from C-0 as 0: the highest a sample sounds

//-----------------------------------------------------------------------------
// Check
//-----------------------------------------------------------------------------

// The counts of the file header.
struct XmCounts {
    std::uint32_t song_length, channels, patterns, instruments, tempo, bpm;
};

bool fail(Why& why, const char* text)
{
    std::snprintf(why.text, sizeof why.text, "%s", text);
    return false;
}

bool check_file_header(const FileBytes& f, XmCounts& c, std::uint64_t& at, Why& why)
{
    if (f.size < header_fields_at + 20 + order_table_size
        || std::memcmp(f.data, xm_magic, magic_size) != 0 || f.data[37] != 0x1a)
        return fail(why, "not an XM module");
    // The player would read it as that other format, not as the XM checked here.
    if (const char* other = earlier_loader_claim(f)) {
        std::snprintf(why.text, sizeof why.text, "an XM the module player would read as %s", other);
        return false;
    }
    if (read_u16(f, 58) != 0x0104)
        return fail(why, "an XM version other than 1.04");
    const std::uint32_t header_size = read_u32(f, 60);
    c = {read_u16(f, 64), read_u16(f, 68), read_u16(f, 70),
         read_u16(f, 72), read_u16(f, 76), read_u16(f, 78)};
    if (c.song_length < 1 || c.song_length > 256 || c.channels < 1 || c.channels > 32
        || c.patterns > 256 || c.instruments > 128 || c.tempo < 1 || c.tempo > 31 || c.bpm < 32
        || c.bpm > 255)
        return fail(why, "header counts out of range");
    at = header_fields_at + std::uint64_t(header_size);
    if (header_size < 20 + c.song_length || at > f.size)
        return fail(why, "a header size that does not fit the file");
    return true;
}

bool check_patterns(const FileBytes& f, const XmCounts& c, std::uint64_t& at, Why& why)
{
    for (std::uint32_t p = 0; p < c.patterns; ++p) {
        if (at + pattern_header_size > f.size)
            return fail(why, "a pattern past the end of the file");
        const std::uint32_t length = read_u32(f, at);
        const std::uint32_t rows = read_u16(f, at + 5);
        if (length < pattern_header_size || f.data[at + 4] != 0 || rows < 1 || rows > 256)
            return fail(why, "a pattern header out of range");
        at += std::uint64_t(length) + read_u16(f, at + 7);
        if (at > f.size)
            return fail(why, "a pattern past the end of the file");
    }
    return true;
}

// One instrument: its header, its sample headers, then the samples' data.
bool check_instrument(const FileBytes& f, std::uint64_t& at, Why& why)
{
    if (at + empty_instrument_size > f.size)
        return fail(why, "an instrument past the end of the file");
    const std::uint32_t size = read_u32(f, at);
    const std::uint32_t samples = read_u16(f, at + 27);
    const std::uint32_t read_size = samples > 0 ? instrument_size : empty_instrument_size;
    if (size < empty_instrument_size || samples > max_samples)
        return fail(why, "an instrument header out of range");
    // Shorter, the library would read the sample headers further on than
    // this walk does, and the mends write envelopes where this walk sees them.
    if (samples > 0 && size < player_instrument_read)
        return fail(why, "an instrument header shorter than its samples need");
    if (at + (size > read_size ? size : read_size) > f.size)
        return fail(why, "an instrument past the end of the file");
    at += size;
    if (samples == 0)
        return true;
    if (at + std::uint64_t(samples) * sample_header_size > f.size)
        return fail(why, "a sample header past the end of the file");
    std::uint64_t data = 0;
    for (std::uint32_t s = 0; s < samples; ++s) {
        const std::uint64_t header = at + std::uint64_t(s) * sample_header_size;
        const std::uint32_t length = read_u32(f, header);
        if ((f.data[header + 14] & sample_16_bit) != 0 && length % 2 != 0)
            return fail(why, "a 16-bit sample of an odd number of bytes");
        data += length;
    }
    at += std::uint64_t(samples) * sample_header_size + data;
    if (at > f.size)
        return fail(why, "a sample past the end of the file");
    return true;
}

//-----------------------------------------------------------------------------
// Mend
//-----------------------------------------------------------------------------

// What the cells play: per channel, the instruments named and the notes
// struck. A note without an instrument number plays the channel's last one,
// which may be any named on that channel once the song jumps about.
struct CellScan {
    std::array<std::array<bool, max_instruments + 1>, max_channels> instruments{};
    std::array<std::array<bool, notes + 1>, max_channels> notes_played{};
    std::array<bool, max_channels> envelope_position{}; // an Lxx on the channel
    bool mended = false;
};

// One cell's fields, and where its effect and parameter are stored (0: nowhere).
struct Cell {
    unsigned note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
    std::size_t effect_at = 0, parameter_at = 0;
};

// A packed cell, or a plain one of five bytes; what lies past end reads 0.
Cell read_cell(const FileBytes& f, std::size_t& at, std::size_t end)
{
    const auto next = [&](std::size_t& where) -> unsigned {
        where = at;
        return at < end ? f.data[at++] : 0;
    };
    std::size_t where = 0;
    Cell c;
    const unsigned first = next(where);
    const unsigned fields = (first & 0x80) != 0 ? first : 0x1f;
    if ((first & 0x80) == 0)
        c.note = first;
    else if ((fields & 0x01) != 0)
        c.note = next(where);
    if ((fields & 0x02) != 0)
        c.instrument = next(where);
    if ((fields & 0x04) != 0)
        c.volume = next(where);
    if ((fields & 0x08) != 0) {
        c.effect = next(where);
        c.effect_at = where < end ? where : 0;
    }
    if ((fields & 0x10) != 0) {
        c.parameter = next(where);
        c.parameter_at = where < end ? where : 0;
    }
    return c;
}

// SDL_mixer offers the file to every loader it has, and one of them reads
// the first 64 bytes as 32-bit words, shifting each fourth byte into the
// sign bit. Only the song and tracker names can hold a byte of 0x80 or more
// there; nothing shows the names, and such a byte loses its top bit.
bool mend_names(FileBytes& f)
{
    constexpr std::size_t song_name_at = magic_size, tracker_name_at = 38, name_size = 20;
    const auto in_name = [](std::size_t at) {
        return (at >= song_name_at && at < song_name_at + name_size)
            || (at >= tracker_name_at && at < tracker_name_at + name_size);
    };
    bool mended = false;
    for (std::size_t at = 3; at < 64; at += 4)
        if (in_name(at) && f.data[at] >= 0x80) {
            f.data[at] &= 0x7f;
            mended = true;
        }
    return mended;
}

// Records what each channel plays, and mends a jump past the song's end in a
// row that also breaks: the player reads the jump's order from past its order
// table there. Trackers take such a jump to the restart position (order 0
// when that is past the end too), and so does the mended jump.
void scan_cells(FileBytes& f, std::uint64_t& at, CellScan& scan)
{
    const std::uint32_t song_length = read_u16(f, 64);
    const std::uint32_t restart = read_u16(f, 66);
    const std::uint32_t channels = read_u16(f, 68);
    const std::uint32_t patterns = read_u16(f, 70);
    at = header_fields_at + std::uint64_t(read_u32(f, header_fields_at));
    for (std::uint32_t p = 0; p < patterns; ++p) {
        const std::uint32_t rows = read_u16(f, at + 5);
        std::size_t cell = std::size_t(at + read_u32(f, at));
        const std::size_t end = cell + read_u16(f, at + 7);
        at = end;
        for (std::uint32_t row = 0; row < rows && cell < end; ++row) {
            std::size_t jumps[max_channels];
            unsigned jump_count = 0;
            bool breaks = false;
            for (std::uint32_t ch = 0; ch < channels; ++ch) {
                const Cell c = read_cell(f, cell, end);
                if (c.instrument >= 1 && c.instrument <= max_instruments)
                    scan.instruments[ch][c.instrument] = true;
                if (c.note >= 1 && c.note <= notes)
                    scan.notes_played[ch][c.note] = true;
                breaks |= c.effect == break_effect;
                if (c.effect == jump_effect && c.parameter >= song_length && c.parameter_at != 0)
                    jumps[jump_count++] = c.parameter_at;
                // The player takes Lxx's parameter for a point of its 32-point
                // envelope table, capped only by the last point's tick.
                if (c.effect == envelope_position_effect) {
                    scan.envelope_position[ch] = true;
                    if (c.parameter >= player_envelope_points && c.parameter_at != 0) {
                        f.data[c.parameter_at] = player_envelope_points - 1;
                        scan.mended = true;
                    }
                }
            }
            for (unsigned j = 0; j < jump_count && breaks; ++j) {
                f.data[jumps[j]] = std::uint8_t(restart < song_length ? restart : 0);
                scan.mended = true;
            }
        }
    }
}

// The player bounces a ping-pong loop at its end by as far as its last step
// went past it, and a loop shorter than one step sends the bounce before the
// sample's start. Its longest step: its highest pitch (period 40 of a linear
// module, 2,065,012 in its units) over the 4 x 22,050 Hz it mixes at, 23.4
// frames. Counted as trackers count it (a 16-bit loop's start and length each
// rounded down to whole frames), a shorter loop becomes a forward one, whose
// wrap stays inside the sample's padding; a loop of one frame sounds the same,
// one of 2 to 23 frames plays its frames one way, and a loop of none is no loop.
constexpr std::uint32_t player_longest_step = 24; // frames

bool mend_loops(FileBytes& f, std::size_t headers, std::uint32_t samples)
{
    bool mended = false;
    for (std::uint32_t s = 0; s < samples; ++s) {
        const std::size_t h = headers + std::size_t(s) * sample_header_size;
        const unsigned type = f.data[h + 14];
        const unsigned shift = (type & sample_16_bit) != 0 ? 1 : 0;
        const std::uint32_t length = read_u32(f, h) >> shift;
        const std::uint32_t start = read_u32(f, h + 4);
        const std::uint32_t loop = read_u32(f, h + 8);
        // The player's own count: it clamps the end and drops a loop that
        // ends where it starts.
        const std::uint64_t end = (std::uint64_t(start) + loop) >> shift;
        const std::uint64_t player_end = end < length ? end : length;
        const bool faults = (type & ping_pong_loop) != 0 && (start >> shift) < player_end
                         && player_end - (start >> shift) < player_longest_step;
        if (!faults)
            continue;
        const std::uint32_t frames =
            std::uint32_t(std::min<std::uint64_t>(loop >> shift, player_end - (start >> shift)));
        const std::uint32_t fields[2] = {(start >> shift) << shift, frames << shift};
        for (int i = 0; i < 2; ++i)
            for (int b = 0; b < 4; ++b)
                f.data[h + 4 + 4 * std::size_t(i) + std::size_t(b)] =
                    std::uint8_t(fields[i] >> (8 * b));
        f.data[h + 14] = std::uint8_t((type & ~loop_bits) | (frames > 0 ? forward_loop : 0));
        mended = true;
    }
    return mended;
}

// With Amiga frequencies the player reads a note's period between two
// entries of its table, the second one past the table's end for a B on a
// sample whose finetune is 112 or more. Such a finetune becomes 111, an
// eighth of a semitone lower at most. Every sample: a note before any
// instrument plays on the module's first.
constexpr unsigned linear_frequencies = 0x01; // of the header's flags
constexpr int highest_amiga_finetune = 111;

bool mend_finetunes(FileBytes& f, std::size_t headers, std::uint32_t samples)
{
    bool mended = false;
    for (std::uint32_t s = 0; s < samples; ++s) {
        const std::size_t at = headers + std::size_t(s) * sample_header_size + finetune_at;
        if (std::int8_t(f.data[at]) > highest_amiga_finetune) {
            f.data[at] = highest_amiga_finetune;
            mended = true;
        }
    }
    return mended;
}

void put_u16(FileBytes& f, std::size_t at, std::uint32_t v)
{
    f.data[at] = std::uint8_t(v);
    f.data[at + 1] = std::uint8_t(v >> 8);
}

bool set_byte(FileBytes& f, std::size_t at, unsigned v)
{
    if (f.data[at] == v)
        return false;
    f.data[at] = std::uint8_t(v);
    return true;
}

// The envelopes of an instrument with samples, as the player reads them: it
// shifts every point's value left by 2 as a signed 16-bit number, and follows
// the sustain and loop points without checking them against the count. So
// values are kept to 0..64, counts to 12 (the player caps them there too),
// and an envelope that is on has its sustain and loop points on its own
// points, the last where they named one past it. An envelope played with Lxx
// has at least one point: with none the player reads the point before its
// table. The player takes each point's tick as a signed number and draws
// the line from one point to the next past both ends: a first tick other
// than 0, a tick at or before the one before it, or one past 32,767 made the
// volume hundreds of times too loud and its mix overflow. In an envelope that
// is on, the first tick is 0 and each later one at least one past the one before.
constexpr unsigned max_tick = 32767 - max_points;

bool mend_envelopes(FileBytes& f, std::size_t at, bool envelope_position)
{
    bool mended = false;
    for (int e = 0; e < 2; ++e) {
        for (std::size_t p = 0; p < max_points; ++p) {
            const std::size_t value_at = at + envelope_points_at[e] + 4 * p + 2;
            const int value = std::int16_t(read_u16(f, value_at));
            const int sound = value < 0 ? 0 : value > max_point_value ? max_point_value : value;
            if (sound != value) {
                put_u16(f, value_at, std::uint32_t(sound));
                mended = true;
            }
        }
        unsigned points = f.data[at + point_count_at[e]];
        if (points > max_points)
            mended |= set_byte(f, at + point_count_at[e], points = max_points);
        if (points == 0 && envelope_position)
            mended |= set_byte(f, at + point_count_at[e], points = 1);
        const unsigned flags = f.data[at + envelope_flags_at[e]];
        if ((flags & envelope_on) == 0 || points < 2)
            continue;
        for (std::size_t p = 0, before = 0; p < points; ++p) {
            const std::size_t tick_at = at + envelope_points_at[e] + 4 * p;
            const unsigned tick = read_u16(f, tick_at);
            const bool fits = p == 0 ? tick == 0 : tick > before && tick <= max_tick;
            if (!fits) {
                put_u16(f, tick_at, p == 0 ? 0 : std::uint32_t(before + 1));
                mended = true;
            }
            before = read_u16(f, tick_at);
        }
        for (std::size_t field = 0; field < 3; ++field) {
            const bool used =
                field == 0 ? (flags & envelope_sustain) != 0 : (flags & envelope_loop) != 0;
            const std::size_t field_at = at + sustain_at[e] + field;
            if (used && f.data[field_at] >= points)
                mended |= set_byte(f, field_at, points - 1);
        }
    }
    return mended;
}

// The player plays a note's sample at note + relative note, and at a note
// past its table's top (145, B-9 and two octaves more) its period wraps
// round and its pitch is shifted by more than the 32 bits it holds. The
// relative note of a sample a channel strikes is lowered where one of the
// channel's notes on it would sound past B-9, to where the highest sounds B-9.
bool mend_relative_notes(FileBytes& f, std::size_t at, unsigned instrument, std::size_t samples,
                         const CellScan& scan)
{
    const std::size_t headers = at + read_u32(f, at);
    bool mended = false;
    for (std::size_t s = 0; s < samples; ++s) {
        int highest = -1; // the highest note (0 = C-0) the channels strike on sample s
        for (unsigned ch = 0; ch < max_channels; ++ch)
            for (unsigned n = 1; n <= notes && scan.instruments[ch][instrument]; ++n)
                if (scan.notes_played[ch][n] && f.data[at + note_table_at + n - 1] == s)
                    highest = int(n) - 1 > highest ? int(n) - 1 : highest;
        const std::size_t relative_at = headers + s * sample_header_size + relative_note_at;
        const int relative = std::int8_t(f.data[relative_at]);
        if (highest >= 0 && highest + relative > top_note) {
            f.data[relative_at] = std::uint8_t(std::int8_t(top_note - highest));
            mended = true;
        }
    }
    return mended;
}

// An instrument as the mend sees it.
struct XmInstrument {
    std::size_t at = 0, size = 0, samples = 0, data_end = 0;
    bool silent_sample = false; // a note on it selects no sample: it gets a silent one
    bool positioned = false;    // played on a channel with Lxx
};

//-----------------------------------------------------------------------------
// Slides
//-----------------------------------------------------------------------------

// Portamento. The player slides a channel's 16-bit period with no limit of
// its own: past 0 it wraps round, and from 26112 up (far below C-0) its pitch
// is shifted by 32 bits or more. Every path through the song is followed:
// on to the next order, jumps, breaks, pattern loops, the restart position
// and the song's start again, where SDL_mixer plays it over. At each row a
// channel holds the range of periods any path brings it there with, and the
// ranges of its slide memories and of the speed; a slide whose worst case
// would leave the player's range is cut to the most that stays inside it, or
// taken out where none does. A slide repeated without a new note, as a loop
// repeats it, is cut until it fits however often it plays.
// Vibrato moves the period the player sounds off the channel's: 4xy (or the
// volume column's) by up to 116 either way, wrapping round below 0 as the
// slides do, then the player's clamp at 40, then the instrument's own
// vibrato by up to 64. Kept this far inside, no vibrato reaches 0 or 26112.
constexpr int vibrato_reach = 116, instrument_vibrato_reach = 64;
constexpr int lowest_period = vibrato_reach + instrument_vibrato_reach;
constexpr int highest_period = 26111 - vibrato_reach - instrument_vibrato_reach;
constexpr unsigned fine_effect = 0x0e, extra_fine_effect = 0x21, speed_effect = 0x0f;
constexpr unsigned tone_porta = 0x03, tone_porta_volume_slide = 0x05;
constexpr unsigned volume_tone_porta = 0xf0; // Fx in the volume column
constexpr unsigned delay_row = 0xe, pattern_loop = 0x6, set_finetune = 0x5; // of Exy
constexpr unsigned any_instrument = 0xffff; // paths reach the row with different ones
// Once a row's ranges have grown this often, they are taken as wide as they
// can be, so that the walk ends for any song.
constexpr unsigned growths_before_widening = 8;

// The values some path brings; lo > hi: none.
struct Span {
    int lo = 1, hi = 0;
    bool empty() const { return lo > hi; }
    bool operator==(const Span&) const = default;
};

Span just(int v)
{
    return {v, v};
}

Span hull(Span a, Span b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {a.lo < b.lo ? a.lo : b.lo, a.hi > b.hi ? a.hi : b.hi};
}

// The slide memories: 1xx and 2xx share one, E1x, E2x, X1x and X2x have
// their own.
constexpr unsigned slide_memories = 5;

struct ChannelSlide {
    Span period; // empty: nothing playing
    unsigned instrument = 0;
    std::array<Span, slide_memories> memory{just(0), just(0), just(0), just(0), just(0)};
    bool operator==(const ChannelSlide&) const = default;
};

// The channels as every path so far reaches one row.
struct SongPoint {
    bool reached = false;
    unsigned growths = 0;
    Span speed;
    std::array<ChannelSlide, max_channels> channels{};
};

// Per order, what enters it at row 0, and what enters it at some other row
// (a break's or a loop's), taken as reaching every row.
struct SongFlow {
    std::array<SongPoint, order_table_size> entry, within;
    std::array<bool, order_table_size> pending{};
};
static_assert(std::is_trivially_destructible_v<SongFlow>, "freed without a destructor");

void widen(SongPoint& p)
{
    p.speed = {1, 31};
    for (ChannelSlide& c : p.channels) {
        if (!c.period.empty())
            c.period = {lowest_period, highest_period};
        c.instrument = any_instrument;
        c.memory = {Span{0, 0xff}, {0, 0x0f}, {0, 0x0f}, {0, 0x0f}, {0, 0x0f}};
    }
}

// Joins from into into; true when into grew. A row's entry counts its
// growths and widens; the walk's own state, joined at each row, does not.
bool join(SongPoint& into, const SongPoint& from, bool counted = true)
{
    if (!from.reached)
        return false;
    if (!into.reached) {
        const unsigned growths = into.growths;
        into = from;
        into.growths = growths;
        return true;
    }
    const SongPoint before = into;
    into.speed = hull(into.speed, from.speed);
    for (std::size_t ch = 0; ch < max_channels; ++ch) {
        ChannelSlide& a = into.channels[ch];
        const ChannelSlide& b = from.channels[ch];
        a.period = hull(a.period, b.period);
        if (a.instrument != b.instrument)
            a.instrument = any_instrument;
        for (unsigned m = 0; m < slide_memories; ++m)
            a.memory[m] = hull(a.memory[m], b.memory[m]);
    }
    if (into.speed == before.speed && into.channels == before.channels)
        return false;
    if (counted && ++into.growths > growths_before_widening)
        widen(into);
    return true;
}

// The player's period for a note (1 = C-0) on an instrument: the note with
// its sample's relative note, less half its finetune counted from -128.
int note_period(const FileBytes& f, const XmInstrument* list, std::uint32_t count,
                unsigned instrument, unsigned note)
{
    int played = int(note) - 1, fine = 128;
    if (instrument >= 1 && instrument <= count && list[instrument - 1].samples > 0) {
        const XmInstrument& in = list[instrument - 1];
        const unsigned s = f.data[in.at + note_table_at + note - 1];
        const std::size_t header = in.at + in.size + s * sample_header_size;
        if (s < in.samples) {
            played += std::int8_t(f.data[header + relative_note_at]);
            fine += std::int8_t(f.data[header + finetune_at]);
        }
    }
    // The player's linear period: 64 a note down from 9280 at C-0 (its table
    // reaches two octaves above B-9).
    const int period = (290 - 2 * (played < 0 ? 0 : played)) * 32 - fine / 2;
    return period < lowest_period ? lowest_period : period;
}

// The periods of every note a sample sounds, B-9 to C-0 (tone portamento and
// E5x go from the channel's period to one of them).
constexpr Span note_periods = {(290 - 2 * top_note) * 32 - 127, 290 * 32};

// What a cell's slide is: which way, its memory, and what its parameter holds.
struct SlideKind {
    bool slides = false;
    int sign = 0; // -1 up (the period falls), 1 down
    unsigned memory = 0;
    unsigned prefix = 0, top = 0xff; // the parameter: prefix | 1..top
    int unit = 4;                    // period units a step
    bool every_tick = false;         // 1xx and 2xx: every tick but the first
};

SlideKind slide_kind(const Cell& c)
{
    const unsigned high = c.parameter >> 4;
    if (c.effect == 0x01 || c.effect == 0x02)
        return {true, c.effect == 0x01 ? -1 : 1, 0, 0, 0xff, 4, true};
    if (c.effect == fine_effect && (high == 1 || high == 2))
        return {true, high == 1 ? -1 : 1, high, high << 4, 0x0f, 4, false};
    if (c.effect == extra_fine_effect && (high == 1 || high == 2))
        return {true, high == 1 ? -1 : 1, 2 + high, high << 4, 0x0f, 1, false};
    return {};
}

// The period range after a slide of `value` steps (a range where it comes
// from the memory) in a row of `speed` ticks, played `repeats` times at most.
Span slid(Span period, const SlideKind& k, Span value, Span speed, unsigned repeats)
{
    const int ticks_lo = k.every_tick ? speed.lo - 1 : 1,
              ticks_hi = k.every_tick ? speed.hi - 1 : 1;
    const int least = k.unit * value.lo * (ticks_lo > 0 ? ticks_lo : 0);
    const int most = k.unit * value.hi * ticks_hi * int(repeats);
    return k.sign < 0 ? Span{period.lo - most, period.hi - least}
                      : Span{period.lo + least, period.hi + most};
}

bool inside(Span s)
{
    return s.lo >= lowest_period && s.hi <= highest_period;
}

// One channel's cell: its note, then its slide, mended where the worst case
// leaves the range. True when a byte changed.
bool play_cell(FileBytes& f, const Cell& c, Span speed, unsigned repeats, ChannelSlide& s,
               const XmInstrument* list, std::uint32_t count)
{
    // The player ignores an instrument number past the count: the channel
    // keeps the instrument it had, and its notes play on that one.
    const bool instrument = c.instrument >= 1 && c.instrument <= count;
    if (instrument)
        s.instrument = c.instrument;
    const bool toward_note = c.effect == tone_porta || c.effect == tone_porta_volume_slide
                          || (c.volume & 0xf0) == volume_tone_porta;
    if (c.note >= 1 && c.note <= notes) {
        Span struck;
        if (s.instrument == 0) {
            // No instrument yet: the note on the module's first sample,
            // with no relative note and any finetune.
            const int base = note_period(f, list, 0, 0, c.note) + 64;
            struck = {base - 127, base};
        } else if (s.instrument != any_instrument) {
            struck = just(note_period(f, list, count, s.instrument, c.note));
        } else {
            for (unsigned i = 1; i <= count; ++i)
                struck = hull(struck, just(note_period(f, list, count, i, c.note)));
        }
        s.period = toward_note && !s.period.empty() ? hull(s.period, struck) : struck;
    } else if (instrument) {
        // An instrument alone strikes the channel's last note again on it
        // (C-0 on a channel that has played none).
        s.period = hull(s.period, note_periods);
    }
    // Tone portamento slides towards a note's period, E5x sets one.
    if (!s.period.empty()
        && (toward_note || (c.effect == fine_effect && (c.parameter >> 4) == set_finetune)))
        s.period = hull(s.period, note_periods);
    const SlideKind k = slide_kind(c);
    if (!k.slides)
        return false;
    const unsigned own = c.parameter & k.top;
    const Span value = own != 0 ? just(int(own)) : s.memory[k.memory];
    if (s.period.empty()) {
        s.memory[k.memory] = value;
        return false;
    }
    const Span after = slid(s.period, k, value, speed, repeats);
    if (inside(after)) {
        s.period = after;
        s.memory[k.memory] = value;
        return false;
    }
    unsigned fits = 0;
    for (unsigned v = 1; v <= k.top; ++v)
        if (inside(slid(s.period, k, just(int(v)), speed, repeats)))
            fits = v;
    if (fits > 0 && c.parameter_at != 0) {
        f.data[c.parameter_at] = std::uint8_t(k.prefix | fits);
        s.period = slid(s.period, k, just(int(fits)), speed, repeats);
        s.memory[k.memory] = just(int(fits));
    } else {
        // No effect byte to cut is not reached: an effect past the pattern's
        // end reads 0, which slides nothing.
        if (c.effect_at != 0)
            f.data[c.effect_at] = 0;
        if (c.parameter_at != 0)
            f.data[c.parameter_at] = 0;
    }
    return true;
}

// Where a row leads once it has played.
void flow_from(SongFlow& flow, const SongPoint& state, unsigned to, bool within)
{
    if (join(within ? flow.within[to] : flow.entry[to], state))
        flow.pending[to] = true;
}

// Walks one order from its entries, mending its slides and handing on what
// leaves it. True when a byte changed.
bool walk_order(FileBytes& f, SongFlow& flow, unsigned order, const std::size_t* pattern_at,
                const XmInstrument* list, std::uint32_t count)
{
    const std::uint32_t song_length = read_u16(f, 64), restart = read_u16(f, 66),
                        channels = read_u16(f, 68), patterns = read_u16(f, 70);
    // Past the last order the player goes to the restart position, and
    // SDL_mixer plays the song again from the start.
    const unsigned after_end[2] = {restart < song_length ? restart : 0, 0};
    const auto to_next = [&](const SongPoint& state, bool within) {
        if (order + 1 < song_length)
            flow_from(flow, state, order + 1, within);
        else
            for (const unsigned o : after_end)
                flow_from(flow, state, o, within);
    };
    SongPoint state = flow.entry[order];
    const unsigned p = f.data[header_fields_at + 20 + order];
    if (p >= patterns) { // an empty pattern
        join(state, flow.within[order], false);
        to_next(state, false);
        return false;
    }
    const std::uint32_t rows = read_u16(f, pattern_at[p] + 5);
    std::size_t cell = pattern_at[p] + read_u32(f, pattern_at[p]);
    const std::size_t end = cell + read_u16(f, pattern_at[p] + 7);
    bool mended = false;
    bool loop_set = false; // an E6x: a break, or the pattern's end, may go on from its row
    for (std::uint32_t row = 0; row < rows; ++row) {
        join(state, flow.within[order], false);
        std::array<Cell, max_channels> cells;
        unsigned repeats = 1, jump_count = 0;
        std::array<unsigned, max_channels> jumps;
        bool breaks = false, loops = false;
        for (std::uint32_t ch = 0; ch < channels; ++ch) {
            cells[ch] = read_cell(f, cell, end);
            const Cell& c = cells[ch];
            const unsigned high = c.parameter >> 4;
            if (c.effect == speed_effect && c.parameter > 0 && c.parameter < 0x20)
                state.speed = just(int(c.parameter));
            if (c.effect == fine_effect && high == delay_row)
                repeats = 1 + (c.parameter & 0x0f);
            if (c.effect == fine_effect && high == pattern_loop) {
                loops |= (c.parameter & 0x0f) != 0;
                loop_set = true;
            }
            if (c.effect == jump_effect)
                jumps[jump_count++] = c.parameter;
            breaks |= c.effect == break_effect;
        }
        if (!state.reached)
            continue;
        for (std::uint32_t ch = 0; ch < channels; ++ch)
            mended |=
                play_cell(f, cells[ch], state.speed, repeats, state.channels[ch], list, count);
        if (loops)
            flow_from(flow, state, order, true);
        if (jump_count > 0) {
            // A jump backwards, or from the last order, goes on to the next
            // order instead; one past the end goes to the restart position.
            for (unsigned j = 0; j < jump_count; ++j)
                if (jumps[j] < song_length)
                    flow_from(flow, state, jumps[j], breaks);
                else
                    for (const unsigned o : after_end)
                        flow_from(flow, state, o, breaks);
            to_next(state, breaks || loop_set);
            return mended;
        }
        if (breaks) {
            // A break from the last order may go to the first.
            to_next(state, true);
            flow_from(flow, state, 0, true);
            return mended;
        }
    }
    if (state.reached)
        to_next(state, loop_set);
    return mended;
}

XmMend mend_slides(FileBytes& f, const XmInstrument* list, std::uint32_t count)
{
    const std::uint32_t song_length = read_u16(f, 64), patterns = read_u16(f, 70);
    std::array<std::size_t, 256> pattern_at{};
    std::size_t at = header_fields_at + read_u32(f, header_fields_at);
    for (std::uint32_t p = 0; p < patterns; ++p) {
        pattern_at[p] = at;
        at += read_u32(f, at) + read_u16(f, at + 7);
    }
    // Nearly a megabyte: from the heap, without the throwing new that a
    // build without exceptions turns into an abort.
    void* memory = std::malloc(sizeof(SongFlow));
    if (memory == nullptr)
        return XmMend::refused;
    SongFlow* const flow = new (memory) SongFlow;
    SongPoint& start = flow->entry[0];
    start.reached = true;
    start.speed = just(int(read_u16(f, 76)));
    flow->pending[0] = true;
    bool mended = false;
    for (bool walked = true; walked;) {
        walked = false;
        for (unsigned order = 0; order < song_length; ++order)
            if (flow->pending[order]) {
                flow->pending[order] = false;
                mended |= walk_order(f, *flow, order, pattern_at.data(), list, count);
                walked = true;
            }
    }
    std::free(memory); // SongFlow holds nothing to destroy
    return mended ? XmMend::mended : XmMend::untouched;
}

//-----------------------------------------------------------------------------
// Samples
//-----------------------------------------------------------------------------

// True when a channel naming instrument number i strikes a note for which
// the instrument has no sample.
bool silent_sample_needed(const FileBytes& f, const XmInstrument& in, unsigned i,
                          const CellScan& scan)
{
    for (unsigned ch = 0; ch < max_channels; ++ch) {
        if (!scan.instruments[ch][i])
            continue;
        for (unsigned n = 1; n <= notes; ++n)
            if (scan.notes_played[ch][n]
                && (in.samples == 0 || f.data[in.at + note_table_at + n - 1] >= in.samples))
                return true;
    }
    return false;
}

// Every note that selects no sample plays nothing, as in trackers: the
// instrument gains a silent sample, after its own, and those notes select it.
// An instrument of no samples gets the full header that holds the table.
constexpr std::uint32_t silent_bytes = 16;

std::size_t put_bytes(std::uint8_t* to, std::size_t at, const std::uint8_t* from, std::size_t size)
{
    std::memcpy(to + at, from, size);
    return at + size;
}

void put_le32(std::uint8_t* to, std::size_t at, std::uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        to[at + std::size_t(b)] = std::uint8_t(v >> (8 * b));
}

bool with_silent_samples(FileBytes& f, const XmInstrument* list, std::uint32_t count)
{
    std::size_t size = f.size;
    for (std::uint32_t i = 0; i < count; ++i)
        if (list[i].silent_sample) {
            if (list[i].samples == 0)
                size = size - list[i].size + instrument_size;
            size += sample_header_size + silent_bytes;
        }
    auto* out = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (out == nullptr)
        return false;
    std::size_t from = 0, to = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const XmInstrument& in = list[i];
        if (!in.silent_sample)
            continue;
        to = put_bytes(out, to, f.data + from, in.at - from);
        const std::size_t header = to;
        if (in.samples == 0) {
            std::memcpy(out + header, f.data + in.at, empty_instrument_size);
            put_le32(out, header, instrument_size);
            put_le32(out, header + empty_instrument_size, sample_header_size);
            // Its new envelopes have no points; Lxx needs one (mend_envelopes).
            if (in.positioned)
                out[header + point_count_at[0]] = out[header + point_count_at[1]] = 1;
            to += instrument_size;
        } else {
            to = put_bytes(out, to, f.data + in.at, in.size + in.samples * sample_header_size);
        }
        out[header + 27] = std::uint8_t(in.samples + 1);
        out[header + 28] = 0;
        for (unsigned n = 0; n < notes; ++n)
            if (in.samples == 0 || out[header + note_table_at + n] >= in.samples)
                out[header + note_table_at + n] = std::uint8_t(in.samples);
        // The silent sample's header: its length, and zeros (no loop, volume
        // 0, 8-bit, an empty name) but for the centre panning.
        put_le32(out, to, silent_bytes);
        out[to + 15] = 128;
        to += sample_header_size;
        from =
            in.samples == 0 ? in.at + in.size : in.at + in.size + in.samples * sample_header_size;
        to = put_bytes(out, to, f.data + from, in.data_end - from);
        to += silent_bytes;
        from = in.data_end;
    }
    to = put_bytes(out, to, f.data + from, f.size - from);
    free_media_file(f);
    f = {out, to};
    return true;
}

} // namespace

bool check_xm(const FileBytes& file, Why& why)
{
    XmCounts counts;
    std::uint64_t at = 0;
    if (!check_file_header(file, counts, at, why) || !check_patterns(file, counts, at, why))
        return false;
    for (std::uint32_t i = 0; i < counts.instruments; ++i)
        if (!check_instrument(file, at, why))
            return false;
    return true;
}

XmMend mend_xm(FileBytes& file, Why& why)
{
    CellScan scan;
    std::uint64_t at = 0;
    bool mended = mend_names(file);
    scan_cells(file, at, scan);
    mended |= scan.mended;
    const std::uint32_t count = read_u16(file, 72);
    const bool linear = (read_u16(file, 74) & linear_frequencies) != 0;
    XmInstrument list[max_instruments];
    bool silent_samples = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        XmInstrument& in = list[i];
        in.at = std::size_t(at);
        in.size = read_u32(file, in.at);
        in.samples = read_u16(file, in.at + 27);
        const std::size_t headers = in.at + in.size;
        std::size_t data = 0;
        for (std::size_t s = 0; s < in.samples; ++s)
            data += read_u32(file, headers + s * sample_header_size);
        in.data_end = in.samples == 0 ? headers : headers + in.samples * sample_header_size + data;
        at = in.data_end;
        bool named = false;
        for (unsigned ch = 0; ch < max_channels; ++ch) {
            named |= scan.instruments[ch][i + 1];
            in.positioned |= scan.instruments[ch][i + 1] && scan.envelope_position[ch];
        }
        // The player reads the envelopes of every instrument with samples as
        // it loads it, and those alone: a header of 29 bytes has none.
        if (in.samples > 0 && in.size > empty_instrument_size)
            mended |= mend_envelopes(file, in.at, in.positioned);
        if (!linear)
            mended |= mend_finetunes(file, headers, std::uint32_t(in.samples));
        if (!named)
            continue;
        mended |= mend_loops(file, headers, std::uint32_t(in.samples));
        mended |= mend_relative_notes(file, in.at, i + 1, in.samples, scan);
        in.silent_sample = silent_sample_needed(file, in, i + 1, scan);
        if (in.silent_sample
            && (in.samples >= max_samples || (in.samples > 0 && in.size < instrument_size))) {
            std::snprintf(why.text, sizeof why.text,
                          "instrument %u plays notes it has no sample for, and has no room "
                          "for a silent one",
                          unsigned(i + 1));
            return XmMend::refused;
        }
        silent_samples |= in.silent_sample;
    }
    // With Amiga frequencies the player divides by the period, clamped, and
    // no slide reaches a shift.
    const XmMend slides = linear ? mend_slides(file, list, count) : XmMend::untouched;
    if (slides == XmMend::refused) {
        std::snprintf(why.text, sizeof why.text, "no memory to mend it");
        return XmMend::refused;
    }
    mended |= slides == XmMend::mended;
    if (silent_samples) {
        if (!with_silent_samples(file, list, count)) {
            std::snprintf(why.text, sizeof why.text, "no memory to mend it");
            return XmMend::refused;
        }
        mended = true;
    }
    return mended ? XmMend::mended : XmMend::untouched;
}
