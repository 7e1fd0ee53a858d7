// SPDX-License-Identifier: MIT
// Hostile and odd media made to order: BMP files with any header the format
// allows, good or bad, and small XM modules, each spoiled in one chosen way.
// The pictures' pixels come from a string-art picture of two colours, so
// every variant that loads holds the same picture.
#pragma once

#include "le_bytes.h"

#include <climits>
#include <cstdint>
#include <iosfwd>
#include <string>

// Two colours every BMP depth stores exactly: white ('#') and red ('.').
extern const char* const hostile_art; // 24 x 16 pixels
int art_width();
int art_height();

// A stored size that is the drawn one.
constexpr std::int64_t as_drawn = INT64_MIN;

struct BmpSpec {
    int width = 0, height = 0;            // 0: the art's size; height < 0 is stored top-down
    int bits = 24;                        // 1, 4, 8, 16 (5-5-5), 24 or 32
    bool alpha_mask = false;              // 32-bit: a 124-byte header with an alpha mask
    std::int64_t stored_width = as_drawn; // written into the header instead
    std::int64_t stored_height = as_drawn;
    std::uint32_t colours_used = 0;     // palette size written in the header, 0: as needed
    std::size_t cut_to = 0;             // the file is cut to this many bytes when not 0
    std::uint32_t info_size = 0;        // the info header's size when not 0 (zeros past 40)
    std::uint32_t stored_info_size = 0; // written as the size instead, the layout kept, when not 0
    bool rle = false;                   // 4- and 8-bit: the pixels run-length encoded
    // 16- and 32-bit: BI_BITFIELDS with these red, green and blue masks when
    // red is not 0 (the pixels are then whatever the art's 5-5-5 or 8-8-8 is)
    std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
};

// The art, scaled up to the given size by repeating it, as a BMP file.
Bytes hostile_bmp(const BmpSpec& layout);
// The layout in words, as a test row shows it: "8-bit RLE top-down".
void PrintTo(const BmpSpec& layout, std::ostream* out);

// Modules: one pattern of plain notes, spoiled in one chosen way. none plays;
// the five after it are refused by the check; the rest pass it, and some of
// them reach a fault of the module player unless they are mended first.
enum class XmFault {
    none,        // plays
    mp3_sync,    // starts with FF FF, as an MP3 frame would
    odd_16bit,   // a 16-bit sample of an odd number of bytes
    sample_cut,  // the sample's data runs past the end of the file
    pattern_cut, // a pattern runs past the end of the file
    counts,      // 300 instruments
    // A note on an instrument with no sample for it, on a channel whose
    // previous instrument had its envelopes on: an instrument of no samples,
    // or note-to-sample entries past its samples (of 1, or of a full 16).
    empty_instrument,
    table_past_samples,
    table_past_full_instrument,
    empty_instrument_unplayed, // an instrument of no samples that no cell names
    instrument_past_count,     // cells naming instrument 9 of 3
    note_past_table,           // a note byte of 120 (notes stop at 96, key off at 97)
    jump_past_end,             // B05 and D00 in one row of a song of two orders
    // Ping-pong loops of less than two frames: a 1-byte 8-bit sample looped
    // 0+1, a 2-byte 16-bit one looped 0+2, a 2000-byte 16-bit one looped 1+1.
    ping_pong_one_byte,
    ping_pong_one_frame,
    ping_pong_odd_bytes,
    // A 16-bit ping-pong loop of 4 frames at B-7 slid up by 1FF to the top
    // of the player's range, where its step is longer than the loop.
    ping_pong_four_frames,
    // Note-to-sample entries past the samples of an instrument whose header
    // stops after its fadeout, at 241 bytes: refused, not given a silent sample.
    table_past_short_header,
    // An instrument of one sample whose header says 200 bytes: the player reads
    // 241 of it whatever it says, and its sample headers after those.
    samples_under_short_header,
    // One held C-4 on an instrument whose volume envelope is spoiled: 3 points
    // looping from point 189 to 2, a one-point sustain at point 200, a count
    // of 40 points looping from 30, point values of 7936 (high byte 1f) or of
    // -256 (ff00).
    envelope_loop_past_points,
    envelope_sustain_past_points,
    envelope_points_past_12,
    envelope_values_high,
    envelope_values_negative,
    envelope_ticks_backwards, // ticks ff24, ff00, f8fe, ff00: negative to the player, and falling
    envelope_position_no_points,  // L10 on an instrument of no envelope points
    envelope_position_past_table, // LFF: the player reads point 80 of its 32
    envelope_position_no_samples, // L10 on an instrument of no samples (given a silent one)
    relative_note_high,           // a sample's relative note of +127
    // C-4 slid by 1FF for 10 rows (past the top note and 0), by 2FF for 30
    // (far below C-0).
    porta_up_past_top,
    porta_down_past_bottom,
    name_high_bytes, // bytes of 0x80 and above in the song and tracker names
    // Polyglots: XMs sound in structure that a loader the player tries before
    // its XM loader would claim (refused), and near misses it leaves alone.
    mod_tag_in_pattern,         // "M.K." at 1080, the fields of a cell of the pattern
    mod_near_tag_in_pattern,    // "FLT5" there: no tag the MOD loader knows
    s3m_tag_in_tracker_name,    // "SCRM" at 44
    stm_signature_in_song_name, // "!Scream!" at 20 and the STM file type, 2, at 29
    stm_signature_untyped,      // "!Scream!" at 20 and a space at 29
    stx_signatures,             // "SCRM" at 60 (over the header size) and "!Scream!" at 20
    // "IM10" at 60 and channel records of status 0 from 64: the IMF test's
    // counts at 32 take in byte 37, the XM's 0x1a, and always fail, while the
    // header size fails the check.
    imf_signatures,
    // C-4 slid by 2FF on two rows: in range on the song's first pass in
    // order, past it on a path that reaches them again without a note. A
    // break from order 0 to row 5 of order 1 (both the same pattern), a jump
    // past an order that strikes a note, the two rows in a pattern loop of
    // four, the restart position (the slides' order) after the last.
    porta_after_break,
    porta_after_jump,
    porta_in_pattern_loop,
    porta_after_restart,
    // C-4 slid by 1FF on two rows, to the bottom of the range, on an
    // instrument whose own vibrato (square, depth 255) swings 63 either way.
    porta_under_vibrato,
    finetune_high_amiga, // B-4 on a sample of finetune +116, in a module of Amiga frequencies
    // C-4, then B-9 with 301, 2FF, 3FF twice (back to B-9) and 1FF twice:
    // the tone portamento takes the period back where the slide up wraps.
    porta_after_tone_porta,
};
Bytes hostile_xm(XmFault fault);
// The fault's name, for test names: "empty_instrument".
std::string xm_fault_name(XmFault fault);
void PrintTo(XmFault fault, std::ostream* out);
