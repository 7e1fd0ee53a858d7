// SPDX-License-Identifier: MIT
// The XM structure check: the file header and its counts, then a walk over
// every pattern and every instrument with its sample headers and sample data,
// each of which must end inside the file. Then the mends: what a module may
// hold and trackers play, but the module player reads out of bounds on, is
// rewritten in memory into what plays the same without the fault.
//
// Index
//   Check   check_file_header, check_patterns, check_instrument, check_xm
//   Mend    mend_names, scan_cells, mend_loops, mend_envelopes, mend_relative_notes,
//           mend_slides, silent_sample_needed, with_silent_samples, mend_xm
#include "load/xm_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
constexpr unsigned player_envelope_points = 32;      // the player's table, Lxx's index into it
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
    unsigned note = 0, instrument = 0, effect = 0, parameter = 0;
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
        next(where); // the volume column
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
// table.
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
        for (std::size_t field = 0; field < 3; ++field) {
            const bool used = field == 0 ? (flags & envelope_sustain) != 0
                                         : (flags & envelope_loop) != 0;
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

// Portamento. The player slides a channel's 16-bit period with no limit of
// its own: past 0 it wraps round, and from 26112 up (far below C-0) its pitch
// is shifted by 32 bits or more. The song is walked in its order, each
// channel's period followed from its notes through its slides (1xx and 2xx on
// every tick but the first, sharing one memory; E1x, E2x, X1x and X2x once a
// row), and a slide that would leave the player's range is cut to the most
// that stays inside it, or taken out where none does. Jumps, breaks and
// loops are not followed; the song's first pass is.
constexpr int lowest_period = 40, highest_period = 26111; // the player's own lower clamp
constexpr unsigned fine_effect = 0x0e, extra_fine_effect = 0x21, speed_effect = 0x0f;
constexpr unsigned delay_row = 0xe; // EEx: the row again x times

struct ChannelSlide {
    int period = -1; // nothing playing
    unsigned instrument = 0, memory = 0, fine_up = 0, fine_down = 0, extra_up = 0,
             extra_down = 0;
};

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
    return (290 - 2 * (played < 0 ? 0 : played)) * 32 - fine / 2;
}

// The period change one cell's slide makes in a row of `ticks` ticks, with
// `parameter` for its own, and the channel's memories updated.
int slide_of(const Cell& c, unsigned parameter, unsigned ticks, ChannelSlide& s, bool update)
{
    ChannelSlide keep = s;
    int delta = 0;
    const unsigned low = parameter & 0x0f;
    if (c.effect == 0x01 || c.effect == 0x02) {
        if (parameter != 0)
            s.memory = parameter;
        delta = 4 * int(s.memory) * int(ticks - 1) * (c.effect == 0x01 ? -1 : 1);
    } else if (c.effect == fine_effect && (parameter >> 4) == 1) {
        s.fine_up = low != 0 ? low : s.fine_up;
        delta = -4 * int(s.fine_up);
    } else if (c.effect == fine_effect && (parameter >> 4) == 2) {
        s.fine_down = low != 0 ? low : s.fine_down;
        delta = 4 * int(s.fine_down);
    } else if (c.effect == extra_fine_effect && (parameter >> 4) == 1) {
        s.extra_up = low != 0 ? low : s.extra_up;
        delta = -int(s.extra_up);
    } else if (c.effect == extra_fine_effect && (parameter >> 4) == 2) {
        s.extra_down = low != 0 ? low : s.extra_down;
        delta = int(s.extra_down);
    }
    if (!update)
        s = keep;
    return delta;
}

bool mend_slides(FileBytes& f, const XmInstrument* list, std::uint32_t count)
{
    const std::uint32_t song_length = read_u16(f, 64), channels = read_u16(f, 68),
                        patterns = read_u16(f, 70);
    std::array<std::size_t, 256> pattern_at{};
    std::size_t at = header_fields_at + read_u32(f, header_fields_at);
    for (std::uint32_t p = 0; p < patterns; ++p) {
        pattern_at[p] = at;
        at += read_u32(f, at) + read_u16(f, at + 7);
    }
    std::array<ChannelSlide, max_channels> slides{};
    unsigned speed = read_u16(f, 76);
    bool mended = false;
    for (std::uint32_t order = 0; order < song_length; ++order) {
        const unsigned p = f.data[header_fields_at + 20 + order];
        if (p >= patterns)
            continue;
        const std::uint32_t rows = read_u16(f, pattern_at[p] + 5);
        std::size_t cell = pattern_at[p] + read_u32(f, pattern_at[p]);
        const std::size_t end = cell + read_u16(f, pattern_at[p] + 7);
        for (std::uint32_t row = 0; row < rows && cell < end; ++row) {
            std::array<Cell, max_channels> cells;
            unsigned repeats = 1;
            for (std::uint32_t ch = 0; ch < channels; ++ch) {
                cells[ch] = read_cell(f, cell, end);
                const Cell& c = cells[ch];
                if (c.effect == speed_effect && c.parameter > 0 && c.parameter < 0x20)
                    speed = c.parameter;
                if (c.effect == fine_effect && (c.parameter >> 4) == delay_row)
                    repeats = 1 + (c.parameter & 0x0f);
            }
            for (std::uint32_t ch = 0; ch < channels; ++ch) {
                const Cell& c = cells[ch];
                ChannelSlide& s = slides[ch];
                if (c.instrument >= 1 && c.instrument <= max_instruments)
                    s.instrument = c.instrument;
                if (c.note >= 1 && c.note <= notes)
                    s.period = note_period(f, list, count, s.instrument, c.note);
                if (s.period < 0)
                    continue;
                const auto after = [&](unsigned parameter) {
                    return s.period
                         + int(repeats) * slide_of(c, parameter, speed, s, false);
                };
                const auto inside = [](int v) { return v >= lowest_period && v <= highest_period; };
                int period = after(c.parameter);
                if (!inside(period) && inside(s.period)) {
                    // The largest parameter of the same kind that stays in range.
                    const unsigned kind = c.effect == 0x01 || c.effect == 0x02 ? 0 : c.parameter & 0xf0;
                    const unsigned top = kind == 0 ? 0xff : 0x0f;
                    unsigned fits = 0;
                    for (unsigned v = 1; v <= top; ++v)
                        if (inside(after(kind | v)))
                            fits = v;
                    if (fits > 0 && c.parameter_at != 0) {
                        f.data[c.parameter_at] = std::uint8_t(kind | fits);
                        period = s.period + int(repeats) * slide_of(c, kind | fits, speed, s, true);
                        mended = true;
                    } else if (c.effect_at != 0) {
                        f.data[c.effect_at] = 0;
                        if (c.parameter_at != 0)
                            f.data[c.parameter_at] = 0;
                        period = s.period;
                        mended = true;
                    } else {
                        // No effect byte to cut: one past the pattern's end
                        // reads 0, which slides nothing, so this is not reached;
                        // the period is still kept inside the range.
                        slide_of(c, c.parameter, speed, s, true);
                        period = period < lowest_period ? lowest_period : highest_period;
                    }
                } else {
                    slide_of(c, c.parameter, speed, s, true);
                }
                s.period = period;
            }
        }
    }
    return mended;
}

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
    mended |= mend_slides(file, list, count);
    if (silent_samples) {
        if (!with_silent_samples(file, list, count)) {
            std::snprintf(why.text, sizeof why.text, "no memory to mend it");
            return XmMend::refused;
        }
        mended = true;
    }
    return mended ? XmMend::mended : XmMend::untouched;
}
