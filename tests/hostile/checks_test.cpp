// SPDX-License-Identifier: MIT
// The checks a picture and the module pass before any library reads them,
// and the conversion that makes every BMP variant the same picture. In
// process, on the SDL the tests link; the real program meets the same files
// on both SDLs in hostile_input_test.cpp.
//
// Index
//   Checks       the picture and module tables, short and foreign files
//   Mends        what the module mend rewrites and where, truncations, our own media
//   Conversion   every BMP variant as the same slide and background, the picture mend
#include "load/bmp_check.h"
#include "load/picture_format.h"
#include "load/xm_check.h"
#include "support/hostile_media.h"
#include "support/media.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

FileBytes view(Bytes& b)
{
    return {b.data(), b.size()};
}

//-----------------------------------------------------------------------------
// Checks
//-----------------------------------------------------------------------------

struct BmpCase {
    const char* name;
    BmpSpec layout;
    PictureRole role;
    const char* refusal; // nullptr: accepted; else a part of the reason
};

const BmpCase bmp_cases[] = {
    {"plain_24_bit", {}, PictureRole::slide, nullptr},
    {"top_down", {.height = -16}, PictureRole::slide, nullptr},
    {"palette_1_bit", {.bits = 1}, PictureRole::slide, nullptr},
    {"palette_4_bit", {.bits = 4}, PictureRole::slide, nullptr},
    {"palette_8_bit", {.bits = 8}, PictureRole::slide, nullptr},
    {"rgb_555", {.bits = 16}, PictureRole::slide, nullptr},
    {"plain_32_bit", {.bits = 32}, PictureRole::slide, nullptr},
    {"alpha_mask_32_bit", {.bits = 32, .alpha_mask = true}, PictureRole::slide, nullptr},
    {"window_sized_slide",
     {.width = window_width, .height = window_height},
     PictureRole::slide,
     nullptr},
    {"background",
     {.width = window_width, .height = window_height, .bits = 8},
     PictureRole::background,
     nullptr},
    {"height_minus_2_to_31",
     {.width = 128, .stored_height = INT_MIN},
     PictureRole::slide,
     "larger than the 320 x 240 window"},
    {"width_zero", {.stored_width = 0}, PictureRole::slide, "declares 0 x 16"},
    {"height_zero", {.stored_height = 0}, PictureRole::slide, "declares 24 x 0"},
    {"width_negative", {.stored_width = -5}, PictureRole::slide, "declares -5 x 16"},
    {"huge_in_1_kb",
     {.width = 60000, .height = 60000, .bits = 8},
     PictureRole::slide,
     "60000 x 60000 pixels, larger"},
    {"one_column_too_wide", {.width = 321, .height = 10}, PictureRole::slide, "larger"},
    {"small_background",
     {.width = 64, .height = 64},
     PictureRole::background,
     "the background must be 320 x 240"},
    {"pixels_cut_short",
     {.cut_to = 54 + 24 * 3 * 16 - 1},
     PictureRole::slide,
     "need more than the file's"},
    {"palette_too_long",
     {.bits = 8, .colours_used = 1000},
     PictureRole::slide,
     "a palette of 1000 colours"},
    {"header_cut_short", {.cut_to = 30}, PictureRole::slide, "cut short inside its header"},
    // Mended before SDL sees them, below.
    {"palette_v5_header", {.bits = 8, .info_size = 124}, PictureRole::slide, nullptr},
    {"rle8", {.bits = 8, .rle = true}, PictureRole::slide, nullptr},
    {"rle4", {.bits = 4, .rle = true}, PictureRole::slide, nullptr},
    // Colour masks: the ones every SDL reads, and some sdl12-compat refuses.
    {"masks_565",
     {.bits = 16, .red_mask = 0xf800, .green_mask = 0x07e0, .blue_mask = 0x001f},
     PictureRole::slide,
     nullptr},
    {"masks_555",
     {.bits = 16, .red_mask = 0x7c00, .green_mask = 0x03e0, .blue_mask = 0x001f},
     PictureRole::slide,
     nullptr},
    {"masks_444",
     {.bits = 16, .red_mask = 0xf00, .green_mask = 0x0f0, .blue_mask = 0x00f},
     PictureRole::slide,
     "16-bit colour masks f00, f0, f"},
    {"masks_overlapping",
     {.bits = 16, .red_mask = 0xff00, .green_mask = 0x0ff0, .blue_mask = 0x00ff},
     PictureRole::slide,
     "only 5-6-5, 5-5-5 and 8-8-8"},
    {"masks_missing", {.bits = 16, .red_mask = 1}, PictureRole::slide, "colour masks 1, 0, 0"},
    {"masks_10_10_10",
     {.bits = 32, .red_mask = 0x3ff00000, .green_mask = 0x000ffc00, .blue_mask = 0x3ff},
     PictureRole::slide,
     "32-bit colour masks"},
    {"masks_all_ones",
     {.bits = 32, .red_mask = ~0u, .green_mask = ~0u, .blue_mask = ~0u},
     PictureRole::slide,
     "colour masks ffffffff"},
    // Header sizes the SDLs read differently: past the pixels' start, refused;
    // with masks, 41 to 51 or 64 bytes of padding, mended below.
    {"background_565_header_255",
     {.width = window_width,
      .height = window_height,
      .bits = 16,
      .stored_info_size = 255,
      .red_mask = 0xf800,
      .green_mask = 0x07e0,
      .blue_mask = 0x001f},
     PictureRole::background,
     "a BMP header of 255 bytes, running into its pixels at byte 66"},
    {"plain_24_bit_header_56", {.stored_info_size = 56}, PictureRole::slide, "running into"},
    {"palette_header_past_pixels",
     {.bits = 8, .stored_info_size = 1078},
     PictureRole::slide,
     "1078 bytes, running into its pixels at byte 1078"},
    {"masks_555_header_64",
     {.bits = 16, .info_size = 64, .red_mask = 0x7c00, .green_mask = 0x03e0, .blue_mask = 0x001f},
     PictureRole::slide,
     nullptr},
    {"masks_565_header_44",
     {.bits = 16, .info_size = 44, .red_mask = 0xf800, .green_mask = 0x07e0, .blue_mask = 0x001f},
     PictureRole::slide,
     nullptr},
    {"masks_555_header_108",
     {.bits = 16, .info_size = 108, .red_mask = 0x7c00, .green_mask = 0x03e0, .blue_mask = 0x001f},
     PictureRole::slide,
     nullptr},
};

void PrintTo(const BmpCase& c, std::ostream* out)
{
    *out << c.name;
}

class BmpCheck : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpCheck, AcceptsOrRefusesWithItsReason)
{
    const BmpCase& c = GetParam();
    Bytes bytes = hostile_bmp(c.layout);
    const char* want = c.refusal;
    Why why;
    const bool accepted = check_bmp(view(bytes), c.role, why);
    if (want == nullptr) {
        EXPECT_TRUE(accepted) << why.text;
    } else {
        EXPECT_FALSE(accepted);
        EXPECT_NE(std::string(why.text).find(want), std::string::npos) << why.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BmpCheck, ::testing::ValuesIn(bmp_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Not a BMP at all, and files too short to hold a header's fields.
TEST(BmpCheck, ShortAndForeignFilesAreRefused)
{
    for (Bytes bytes : {Bytes{}, Bytes{'B', 'M'}, Bytes(200, 'Q')}) {
        Why why;
        EXPECT_FALSE(check_bmp(view(bytes), PictureRole::slide, why)) << bytes.size();
    }
}

struct XmCase {
    const char* name;
    XmFault fault;
    const char* refusal;
};

const XmCase xm_cases[] = {
    {"sound", XmFault::none, nullptr},
    {"mp3_sync_bytes", XmFault::mp3_sync, "not an XM module"},
    {"odd_16_bit_sample", XmFault::odd_16bit, "odd number of bytes"},
    {"sample_past_the_end", XmFault::sample_cut, "a sample past the end"},
    {"pattern_past_the_end", XmFault::pattern_cut, "a pattern past the end"},
    {"instruments_out_of_range", XmFault::counts, "header counts out of range"},
    {"samples_under_short_header", XmFault::samples_under_short_header,
     "an instrument header shorter than its samples need"},
    // Sound in structure: what the player mishandles in them is mended, below.
    {"empty_instrument", XmFault::empty_instrument, nullptr},
    {"table_past_samples", XmFault::table_past_samples, nullptr},
    {"ping_pong_one_frame", XmFault::ping_pong_one_frame, nullptr},
    {"jump_past_end", XmFault::jump_past_end, nullptr},
    // Another loader of the player's, tried first, would claim them.
    {"mod_tag_in_pattern", XmFault::mod_tag_in_pattern, "player would read as a MOD module"},
    {"s3m_tag_in_tracker_name", XmFault::s3m_tag_in_tracker_name,
     "player would read as an S3M module"},
    {"stm_signature_in_song_name", XmFault::stm_signature_in_song_name,
     "player would read as an STM module"},
    {"stx_signatures", XmFault::stx_signatures, "player would read as an STX module"},
    {"imf_signatures", XmFault::imf_signatures, "a header size that does not fit"},
    // Near misses: the XM loader is the first to take them.
    {"mod_near_tag_in_pattern", XmFault::mod_near_tag_in_pattern, nullptr},
    {"stm_signature_untyped", XmFault::stm_signature_untyped, nullptr},
    {"porta_in_pattern_loop", XmFault::porta_in_pattern_loop, nullptr},
};

void PrintTo(const XmCase& c, std::ostream* out)
{
    *out << c.name;
}

class XmCheck : public ::testing::TestWithParam<XmCase> {};

TEST_P(XmCheck, AcceptsOrRefusesWithItsReason)
{
    const XmCase& c = GetParam();
    Bytes bytes = hostile_xm(c.fault);
    Why why;
    const bool accepted = check_xm(view(bytes), why);
    if (c.refusal == nullptr) {
        EXPECT_TRUE(accepted) << why.text;
    } else {
        EXPECT_FALSE(accepted);
        EXPECT_NE(std::string(why.text).find(c.refusal), std::string::npos) << why.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, XmCheck, ::testing::ValuesIn(xm_cases),
                         [](const auto& info) { return std::string(info.param.name); });

//-----------------------------------------------------------------------------
// Mends
//-----------------------------------------------------------------------------

struct MendCase {
    const char* name;
    XmFault fault;
    XmMend outcome;
};

const MendCase mend_cases[] = {
    {"sound", XmFault::none, XmMend::untouched},
    {"empty_instrument", XmFault::empty_instrument, XmMend::mended},
    {"empty_instrument_unplayed", XmFault::empty_instrument_unplayed, XmMend::untouched},
    {"table_past_samples", XmFault::table_past_samples, XmMend::mended},
    {"table_past_full_instrument", XmFault::table_past_full_instrument, XmMend::refused},
    {"table_past_short_header", XmFault::table_past_short_header, XmMend::refused},
    {"instrument_past_count", XmFault::instrument_past_count, XmMend::untouched},
    {"note_past_table", XmFault::note_past_table, XmMend::untouched},
    {"jump_past_end", XmFault::jump_past_end, XmMend::mended},
    {"ping_pong_one_byte", XmFault::ping_pong_one_byte, XmMend::mended},
    {"ping_pong_one_frame", XmFault::ping_pong_one_frame, XmMend::mended},
    {"ping_pong_odd_bytes", XmFault::ping_pong_odd_bytes, XmMend::mended},
    {"ping_pong_four_frames", XmFault::ping_pong_four_frames, XmMend::mended},
    {"envelope_loop_past_points", XmFault::envelope_loop_past_points, XmMend::mended},
    {"envelope_sustain_past_points", XmFault::envelope_sustain_past_points, XmMend::mended},
    {"envelope_points_past_12", XmFault::envelope_points_past_12, XmMend::mended},
    {"envelope_values_high", XmFault::envelope_values_high, XmMend::mended},
    {"envelope_values_negative", XmFault::envelope_values_negative, XmMend::mended},
    {"envelope_ticks_backwards", XmFault::envelope_ticks_backwards, XmMend::mended},
    {"envelope_position_no_points", XmFault::envelope_position_no_points, XmMend::mended},
    {"envelope_position_past_table", XmFault::envelope_position_past_table, XmMend::mended},
    {"envelope_position_no_samples", XmFault::envelope_position_no_samples, XmMend::mended},
    {"relative_note_high", XmFault::relative_note_high, XmMend::mended},
    {"porta_up_past_top", XmFault::porta_up_past_top, XmMend::mended},
    {"porta_down_past_bottom", XmFault::porta_down_past_bottom, XmMend::mended},
    {"name_high_bytes", XmFault::name_high_bytes, XmMend::mended},
    {"mod_near_tag_in_pattern", XmFault::mod_near_tag_in_pattern, XmMend::untouched},
    {"stm_signature_untyped", XmFault::stm_signature_untyped, XmMend::untouched},
    {"porta_after_break", XmFault::porta_after_break, XmMend::mended},
    {"porta_after_jump", XmFault::porta_after_jump, XmMend::mended},
    {"porta_in_pattern_loop", XmFault::porta_in_pattern_loop, XmMend::mended},
    {"porta_after_restart", XmFault::porta_after_restart, XmMend::mended},
    {"porta_under_vibrato", XmFault::porta_under_vibrato, XmMend::mended},
    {"finetune_high_amiga", XmFault::finetune_high_amiga, XmMend::mended},
    {"porta_after_tone_porta", XmFault::porta_after_tone_porta, XmMend::mended},
};

void PrintTo(const MendCase& c, std::ostream* out)
{
    *out << c.name;
}

// The mend works on a malloc'd copy, as the intro's file is.
FileBytes owned_copy(const Bytes& b)
{
    FileBytes f{static_cast<std::uint8_t*>(std::malloc(b.size())), b.size()};
    std::memcpy(f.data, b.data(), b.size());
    return f;
}

class XmMends : public ::testing::TestWithParam<MendCase> {};

// Untouched means byte for byte; a mended module still passes the check and
// leaves nothing for a second mend to do.
TEST_P(XmMends, MendOnlyWhatThePlayerMishandles)
{
    const MendCase& c = GetParam();
    const Bytes bytes = hostile_xm(c.fault);
    FileBytes file = owned_copy(bytes);
    Why why;
    const XmMend outcome = mend_xm(file, why);
    EXPECT_EQ(int(outcome), int(c.outcome)) << why.text;
    if (outcome == XmMend::untouched)
        EXPECT_EQ(Bytes(file.data, file.data + file.size), bytes);
    if (outcome == XmMend::mended) {
        EXPECT_TRUE(check_xm(file, why)) << why.text;
        EXPECT_EQ(int(mend_xm(file, why)), int(XmMend::untouched)) << why.text;
    }
    if (outcome == XmMend::refused)
        EXPECT_NE(std::string(why.text).find("no room for a silent one"), std::string::npos)
            << why.text;
    free_media_file(file);
}

INSTANTIATE_TEST_SUITE_P(Table, XmMends, ::testing::ValuesIn(mend_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where each mend lands, read from the mended bytes.
std::uint32_t le(const FileBytes& f, std::size_t at, int bytes)
{
    return bytes == 2 ? read_u16(f, at) : read_u32(f, at);
}

constexpr std::size_t first_pattern = 60 + 276;

std::size_t first_instrument(const FileBytes& f)
{
    return first_pattern + le(f, first_pattern, 4) + le(f, first_pattern + 7, 2);
}

// A jump past the song's end in a row that also breaks goes to the restart
// position, or to order 0 where that is past the end too; without the break
// the player copes, and the jump stays as written.
TEST(XmMends, AJumpPastTheEndGoesToTheRestartPosition)
{
    struct JumpCase {
        unsigned restart;
        bool breaks;
        XmMend outcome;
        unsigned order; // the jump's parameter after the mend
    };
    const JumpCase cases[] = {
        {0, true, XmMend::mended, 0},
        {1, true, XmMend::mended, 1},
        {7, true, XmMend::mended, 0},
        {1, false, XmMend::untouched, 5},
    };
    // Channel 0's cell: flags, note, instrument, effect B, its parameter;
    // channel 1's: flags, effect D, its parameter.
    const std::size_t cell = first_pattern + 9;
    for (const JumpCase& c : cases) {
        SCOPED_TRACE("restart " + std::to_string(c.restart) + (c.breaks ? ", break" : ""));
        Bytes bytes = hostile_xm(XmFault::jump_past_end);
        ASSERT_EQ(bytes[cell + 6], 0x0d);
        bytes[66] = std::uint8_t(c.restart);
        if (!c.breaks)
            bytes[cell + 6] = 0;
        FileBytes file = owned_copy(bytes);
        Why why;
        EXPECT_EQ(int(mend_xm(file, why)), int(c.outcome)) << why.text;
        EXPECT_EQ(file.data[cell + 3], 0x0b);
        EXPECT_EQ(file.data[cell + 4], c.order);
        free_media_file(file);
    }
}

// The loop fields of the one sample after the mend: start, length, loop type.
struct LoopAfter {
    XmFault fault;
    std::uint32_t start, length;
    unsigned type; // low two bits: 0 none, 1 forward
};

TEST(XmMends, AShortPingPongLoopIsPlayedAsTrackersPlayIt)
{
    const LoopAfter cases[] = {
        {XmFault::ping_pong_one_byte, 0, 1, 0x01},
        {XmFault::ping_pong_one_frame, 0, 2, 0x11},
        {XmFault::ping_pong_odd_bytes, 0, 0, 0x10}, // 1 + 1 bytes: no whole frame, no loop
        {XmFault::ping_pong_four_frames, 0, 8, 0x11},
    };
    for (const LoopAfter& c : cases) {
        FileBytes file = owned_copy(hostile_xm(c.fault));
        Why why;
        ASSERT_EQ(int(mend_xm(file, why)), int(XmMend::mended));
        const std::size_t sample = first_instrument(file) + 263;
        EXPECT_EQ(le(file, sample + 4, 4), c.start) << int(c.fault);
        EXPECT_EQ(le(file, sample + 8, 4), c.length) << int(c.fault);
        EXPECT_EQ(file.data[sample + 14], c.type) << int(c.fault);
        free_media_file(file);
    }
}

// A note that selects no sample selects a silent one the instrument gains:
// length 16, volume 0, no loop; its own samples keep their notes.
TEST(XmMends, ANoteWithNoSampleSelectsASilentOne)
{
    for (const XmFault fault : {XmFault::empty_instrument, XmFault::table_past_samples}) {
        const Bytes before = hostile_xm(fault);
        FileBytes file = owned_copy(before);
        Why why;
        ASSERT_EQ(int(mend_xm(file, why)), int(XmMend::mended));
        std::size_t at = first_instrument(file);
        const int mended = fault == XmFault::empty_instrument ? 3 : 2; // 0-based
        for (int i = 0; i < mended; ++i) {
            const std::size_t samples = le(file, at + 27, 2);
            at += le(file, at, 4) + samples * 40;
            for (std::size_t s = 0; s < samples; ++s)
                at += le(file, at - samples * 40 + s * 40, 4);
        }
        EXPECT_EQ(le(file, at, 4), 263u);
        const std::uint32_t samples = le(file, at + 27, 2);
        ASSERT_GE(samples, 1u);
        for (std::size_t n = 0; n < 96; ++n)
            EXPECT_EQ(file.data[at + 33 + n], samples - 1) << "note " << n + 1;
        const std::size_t silent = at + 263 + (samples - 1) * 40;
        EXPECT_EQ(le(file, silent, 4), 16u);
        EXPECT_EQ(file.data[silent + 12], 0) << "volume";
        EXPECT_EQ(file.data[silent + 14], 0) << "type";
        EXPECT_EQ(file.size, before.size() + (fault == XmFault::empty_instrument ? 234 : 0) + 56);
        free_media_file(file);
    }
}

// The k-th instrument's header (0-based), walking over those before it.
std::size_t instrument_at(const FileBytes& f, int k)
{
    std::size_t at = first_instrument(f);
    for (int i = 0; i < k; ++i) {
        const std::size_t samples = le(f, at + 27, 2);
        const std::size_t headers = at + le(f, at, 4);
        at = headers + samples * 40;
        for (std::size_t s = 0; s < samples; ++s)
            at += le(f, headers + s * 40, 4);
    }
    return at;
}

// A field of a module, and what it holds before and after the mend.
struct Field {
    XmFault fault;
    int instrument; // its header is where at counts from; -1: the file's start
    std::size_t at; // 263 + 16: the first sample's relative note
    int bytes;      // 1 or 2
    unsigned before, after;
};

std::size_t field_at(const FileBytes& f, const Field& c)
{
    return (c.instrument < 0 ? 0 : instrument_at(f, c.instrument)) + c.at;
}

unsigned field_value(const FileBytes& f, const Field& c)
{
    return c.bytes == 1 ? f.data[field_at(f, c)] : le(f, field_at(f, c), 2);
}

// Each envelope, note and name mend lands on its field, with the value the
// player reads as sound: the envelope's last point for sustain and loop
// points past it, 12 points at most, values 0 to 64, one point where Lxx is
// played, a relative note that sounds C-4 as B-9 at most, a finetune the
// Amiga table holds, names without a top bit where the format probe reads them.
TEST(XmMends, EnvelopesNotesAndNamesKeepToWhatThePlayerReads)
{
    const Field cases[] = {
        {XmFault::envelope_loop_past_points, 0, 228, 1, 189, 2},
        {XmFault::envelope_loop_past_points, 0, 229, 1, 2, 2},
        {XmFault::envelope_sustain_past_points, 0, 227, 1, 200, 3},
        {XmFault::envelope_points_past_12, 0, 225, 1, 40, 12},
        {XmFault::envelope_points_past_12, 0, 228, 1, 30, 11},
        {XmFault::envelope_points_past_12, 0, 229, 1, 35, 11},
        {XmFault::envelope_values_high, 0, 129 + 2, 2, 0x1f00, 64},
        {XmFault::envelope_values_high, 0, 129 + 12 + 2, 2, 0x1f00, 64},
        {XmFault::envelope_values_negative, 0, 129 + 2, 2, 0xff00, 0},
        {XmFault::envelope_ticks_backwards, 0, 129, 2, 0xff24, 0},
        {XmFault::envelope_ticks_backwards, 0, 129 + 4, 2, 0xff00, 1},
        {XmFault::envelope_ticks_backwards, 0, 129 + 12, 2, 0xff00, 3},
        {XmFault::envelope_position_no_points, 1, 225, 1, 0, 1},
        {XmFault::envelope_position_no_points, 1, 226, 1, 0, 1},
        {XmFault::envelope_position_no_points, 0, 225, 1, 4, 4}, // its envelope has points
        {XmFault::relative_note_high, 0, 263 + 16, 1, 127, 71},
        {XmFault::finetune_high_amiga, 0, 263 + 13, 1, 116, 111},
        {XmFault::name_high_bytes, -1, 19, 1, 0xe9, 0x69},
        {XmFault::name_high_bytes, -1, 43, 1, 0xe9, 0x69},
    };
    for (const Field& c : cases) {
        SCOPED_TRACE(xm_fault_name(c.fault) + ", byte " + std::to_string(c.at));
        FileBytes file = owned_copy(hostile_xm(c.fault));
        EXPECT_EQ(field_value(file, c), c.before);
        Why why;
        ASSERT_EQ(int(mend_xm(file, why)), int(XmMend::mended)) << why.text;
        EXPECT_EQ(field_value(file, c), c.after);
        free_media_file(file);
    }
}

// On the sound side of each limit the module stays as it is; one step past
// it, it is mended. Each case sets one field, of the sound module (its
// envelopes off, their values 0) or of a spoiled one.
TEST(XmMends, EachLimitIsWhereThePlayerStopsCoping)
{
    constexpr auto untouched = unsigned(XmMend::untouched), mended = unsigned(XmMend::mended);
    const Field cases[] = {
        {XmFault::relative_note_high, 0, 263 + 16, 1, 71, untouched}, // C-4 sounds B-9
        {XmFault::relative_note_high, 0, 263 + 16, 1, 72, mended},
        {XmFault::finetune_high_amiga, 0, 263 + 13, 1, 111, untouched},
        {XmFault::finetune_high_amiga, 0, 263 + 13, 1, 112, mended},
        {XmFault::none, 0, 263 + 13, 1, 127, untouched}, // linear frequencies
        // Amiga frequencies: the player's period never reaches a shift.
        {XmFault::porta_down_past_bottom, -1, 74, 1, 0, untouched},
        {XmFault::envelope_loop_past_points, 0, 228, 1, 2, untouched},
        {XmFault::envelope_loop_past_points, 0, 228, 1, 3, mended},
        // The envelope off, or on without its loop: the loop points are not read.
        {XmFault::envelope_loop_past_points, 0, 233, 1, 4, untouched},
        {XmFault::envelope_loop_past_points, 0, 233, 1, 3, untouched},
        {XmFault::envelope_sustain_past_points, 0, 227, 1, 3, untouched},
        {XmFault::none, 0, 225, 1, 12, untouched},
        {XmFault::none, 0, 225, 1, 13, mended},
        {XmFault::none, 0, 129 + 2, 2, 64, untouched},
        {XmFault::none, 0, 129 + 2, 2, 65, mended},
        {XmFault::none, 0, 177 + 44 + 2, 2, 0xffff, mended}, // -1, the panning's last point
        {XmFault::none, -1, 19, 1, 0x7f, untouched},
        {XmFault::none, -1, 19, 1, 0x80, mended},
        {XmFault::none, -1, 20, 1, 0xff, untouched}, // not a word's top byte
        {XmFault::none, -1, 55, 1, 0x80, mended},    // the tracker name's last one
    };
    for (const Field& c : cases) {
        SCOPED_TRACE(xm_fault_name(c.fault) + ", byte " + std::to_string(c.at) + " = "
                     + std::to_string(c.before));
        FileBytes file = owned_copy(hostile_xm(c.fault));
        const std::size_t at = field_at(file, c);
        file.data[at] = std::uint8_t(c.before);
        if (c.bytes == 2)
            file.data[at + 1] = std::uint8_t(c.before >> 8);
        Why why;
        EXPECT_EQ(int(mend_xm(file, why)), int(c.after)) << why.text;
        free_media_file(file);
    }
}

// Lxx names a point of the player's 32-point table: a parameter past it is
// cut to the table's last, one inside it stays.
TEST(XmMends, AnEnvelopePositionStaysInsideThePlayersTable)
{
    for (const unsigned parameter : {31u, 32u, 0xffu}) {
        SCOPED_TRACE(parameter);
        Bytes bytes = hostile_xm(XmFault::envelope_position_past_table);
        // Every Lxx cell: a flag byte of effect and parameter, 0x15, the parameter.
        std::vector<std::size_t> parameters;
        for (std::size_t at = first_pattern + 9; at + 2 < bytes.size(); ++at)
            if (bytes[at] == 0x98 && bytes[at + 1] == 0x15)
                parameters.push_back(at + 2);
        ASSERT_EQ(parameters.size(), 8u);
        for (const std::size_t at : parameters)
            bytes[at] = std::uint8_t(parameter);
        FileBytes file = owned_copy(bytes);
        Why why;
        EXPECT_EQ(int(mend_xm(file, why)),
                  int(parameter < 32 ? XmMend::untouched : XmMend::mended));
        for (const std::size_t at : parameters)
            EXPECT_EQ(file.data[at], parameter < 32 ? parameter : 31u);
        free_media_file(file);
    }
}

// A slide stops where it would leave the player's range: the one that gets
// there is cut to the most that stays inside, the ones after it are taken
// out. The range keeps 180 clear of both ends for vibrato. From C-4 (period
// 6144 as the player counts it, finetune 0) xFF slides 5 ticks of 1020 a
// row: 1FF to 1044, then 43 (0x2b) reaches 184; 2FF to 21444 in three rows,
// then 224 (0xe0) reaches 25924.
TEST(XmMends, ASlideStopsWhereThePlayersPeriodEnds)
{
    struct SlideCase {
        XmFault fault;
        unsigned rows, effect, cut_row, cut_to;
    };
    const SlideCase cases[] = {
        {XmFault::porta_up_past_top, 10, 0x01, 1, 0x2b},
        {XmFault::porta_down_past_bottom, 30, 0x02, 3, 0xe0},
        {XmFault::porta_under_vibrato, 2, 0x01, 1, 0x2b},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE(xm_fault_name(c.fault));
        FileBytes file = owned_copy(hostile_xm(c.fault));
        Why why;
        ASSERT_EQ(int(mend_xm(file, why)), int(XmMend::mended));
        // Channel 0's cell: flags, [note, instrument,] effect, parameter;
        // channel 1's: 0x80 alone.
        std::size_t at = first_pattern + 9;
        for (unsigned row = 0; row < c.rows; ++row) {
            const unsigned flags = file.data[at++];
            at += (flags & 1) + (flags >> 1 & 1);
            const unsigned effect = file.data[at], parameter = file.data[at + 1];
            at += 3;
            const unsigned want_effect = row <= c.cut_row ? c.effect : 0;
            const unsigned want = row < c.cut_row ? 0xff : row == c.cut_row ? c.cut_to : 0;
            EXPECT_EQ(effect, want_effect) << "row " << row;
            EXPECT_EQ(parameter, want) << "row " << row;
        }
        free_media_file(file);
    }
}

// Every cut of a sound module is refused, and the walk never reads past the
// cut (the sanitizer build shows an overrun).
TEST(XmCheck, EveryTruncationIsRefused)
{
    const Bytes whole = hostile_xm(XmFault::none);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        Why why;
        EXPECT_FALSE(check_xm(view(cut), why)) << "cut to " << size << " bytes";
    }
}

// The project's own pictures and module pass unchanged.
TEST(OwnMedia, PassEveryCheck)
{
    const std::filesystem::path res = TAVOLIN_RES_DIR;
    for (int i = -1; i < 16; ++i) {
        const std::string name = i < 0 ? "back.dat" : "sl" + std::to_string(i) + ".dat";
        FileBytes file;
        Why why;
        ASSERT_TRUE(read_media_file((res / name).c_str(), 1 << 20, file, why)) << name;
        EXPECT_TRUE(check_bmp(file, i < 0 ? PictureRole::background : PictureRole::slide, why))
            << name << ": " << why.text;
        free_media_file(file);
    }
    FileBytes module;
    Why why;
    ASSERT_TRUE(read_media_file((res / "zozom.xm").c_str(), 64 << 20, module, why)) << why.text;
    EXPECT_TRUE(check_xm(module, why)) << why.text;
    const Bytes before(module.data, module.data + module.size);
    EXPECT_EQ(int(mend_xm(module, why)), int(XmMend::untouched)) << why.text;
    EXPECT_EQ(Bytes(module.data, module.data + module.size), before);
    free_media_file(module);
}

//-----------------------------------------------------------------------------
// Conversion
//-----------------------------------------------------------------------------

// The picture's top-left 24 x 16 as the art spells it: '#' white, '.' red,
// '?' anything else.
std::string art_of(SDL_Surface* s)
{
    std::string art;
    for (int y = 0; y < art_height(); ++y)
        for (int x = 0; x < art_width(); ++x) {
            Uint8 r, g, b;
            const Uint8* p =
                static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            Uint32 v = 0;
            for (int i = s->format->BytesPerPixel - 1; i >= 0; --i)
                v = v << 8 | p[i];
            SDL_GetRGB(v, s->format, &r, &g, &b);
            art += r == 255 && g == 255 && b == 255 ? '#'
                 : r == 255 && g == 0 && b == 0     ? '.'
                                                    : '?';
        }
    return art;
}

SDL_Surface* load(const BmpSpec& layout)
{
    Bytes bytes = hostile_bmp(layout);
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
}

class Conversion : public ::testing::TestWithParam<BmpSpec> {};

TEST_P(Conversion, EveryVariantBecomesTheSameOpaqueSlide)
{
    SDL_Surface* loaded = load(GetParam());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_Surface* slide = as_slide(loaded);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->format->Amask, 0u);
    EXPECT_EQ(slide->format->palette, nullptr);
    EXPECT_TRUE(slide->format->BitsPerPixel == 24 || slide->format->BitsPerPixel == 16);
    EXPECT_EQ(art_of(slide), hostile_art);
    if (slide != loaded)
        SDL_FreeSurface(slide);
    SDL_FreeSurface(loaded);
}

TEST_P(Conversion, EveryVariantBecomesTheScreensBackground)
{
    BmpSpec layout = GetParam();
    layout.width = window_width;
    layout.height = layout.height < 0 ? -window_height : window_height;
    SDL_Surface* loaded = load(layout);
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, window_width, window_height,
                                               window_bits, 0xf800, 0x07e0, 0x001f, 0);
    SDL_Surface* back = as_background(loaded, screen->format);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->format->BitsPerPixel, 16);
    EXPECT_EQ(back->format->Rmask, 0xf800u);
    EXPECT_EQ(back->format->Gmask, 0x07e0u);
    EXPECT_EQ(art_of(back), hostile_art);
    if (back != loaded)
        SDL_FreeSurface(back);
    SDL_FreeSurface(loaded);
    SDL_FreeSurface(screen);
}

INSTANTIATE_TEST_SUITE_P(Variants, Conversion,
                         ::testing::Values(BmpSpec{}, BmpSpec{.height = -16}, BmpSpec{.bits = 1},
                                           BmpSpec{.bits = 4}, BmpSpec{.bits = 8},
                                           BmpSpec{.bits = 16}, BmpSpec{.bits = 32},
                                           BmpSpec{.bits = 32, .alpha_mask = true}),
                         [](const auto& info) {
                             const BmpSpec& s = info.param;
                             return "bits_" + std::to_string(s.bits)
                                  + (s.alpha_mask ? "_alpha" : "")
                                  + (s.height < 0 ? "_top_down" : "");
                         });

// Palette pictures with headers longer than 40 bytes (classic SDL reads their
// palette from byte 54 whatever the size) and run-length pictures (classic SDL
// refuses them) are mended into the form both SDLs read: the same picture.
TEST(BmpMend, LongHeadersAndRunLengthsBecomeThePlainPicture)
{
    const BmpSpec cases[] = {
        {.bits = 1, .info_size = 64},
        {.bits = 4, .info_size = 108},
        {.bits = 8, .info_size = 41},
        {.bits = 8, .info_size = 52},
        {.bits = 8, .info_size = 56},
        {.bits = 8, .info_size = 124},
        {.bits = 8, .rle = true},
        {.bits = 4, .rle = true},
        {.bits = 8, .info_size = 124, .rle = true},
        {.width = 300, .height = 20, .bits = 8, .rle = true}, // runs of more than 255
    };
    for (const BmpSpec& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + "-bit, header " + std::to_string(c.info_size)
                     + (c.rle ? ", run-length" : ""));
        const Bytes bytes = hostile_bmp(c);
        FileBytes file{static_cast<std::uint8_t*>(std::malloc(bytes.size())), bytes.size()};
        std::memcpy(file.data, bytes.data(), bytes.size());
        Why why;
        ASSERT_TRUE(check_bmp(file, PictureRole::slide, why)) << why.text;
        ASSERT_TRUE(mend_bmp(file, why)) << why.text;
        EXPECT_EQ(read_u32(file, 14), 40u);
        EXPECT_EQ(read_u32(file, 30), 0u) << "uncompressed";
        ASSERT_TRUE(check_bmp(file, PictureRole::slide, why)) << why.text;
        SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data, int(file.size)), 1);
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        SDL_Surface* slide = as_slide(loaded);
        EXPECT_EQ(art_of(slide), hostile_art);
        if (slide != loaded)
            SDL_FreeSurface(slide);
        SDL_FreeSurface(loaded);
        free_media_file(file);
    }
}

// Header sizes the two SDLs read differently with colour masks (41 to 51,
// and 64, whose masks sdl12-compat ignored) say 40 bytes after the mend when
// the rest of the header is padding, and then load as with 40 from the start;
// with anything past the masks, or with pixels inside the masks, the picture
// is refused. Each case sets one byte of the file (at 0: none).
TEST(BmpMend, AMasksHeaderTheSdlsReadDifferentlyBecomes40Bytes)
{
    struct HeaderCase {
        BmpSpec layout;
        std::size_t at;
        std::uint8_t value;
        const char* refusal; // nullptr: mended to 40 bytes
    };
    constexpr BmpSpec m555{.bits = 16, .red_mask = 0x7c00, .green_mask = 0x03e0, .blue_mask = 0x1f};
    constexpr BmpSpec m565{.bits = 16, .red_mask = 0xf800, .green_mask = 0x07e0, .blue_mask = 0x1f};
    const auto sized = [](BmpSpec s, std::uint32_t info) {
        s.info_size = info;
        return s;
    };
    const HeaderCase cases[] = {
        {sized(m555, 64), 0, 0, nullptr},
        {sized(m565, 64), 0, 0, nullptr},
        {sized(m565, 41), 0, 0, nullptr},
        {sized(m555, 51), 0, 0, nullptr},
        {sized(m555, 64), 14 + 63, 1, "a BMP header of 64 bytes with colour masks"},
        {sized(m555, 40), 10, 60, "colour masks running into its pixels at byte 60"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE("header " + std::to_string(c.layout.info_size) + ", masks "
                     + std::to_string(c.layout.red_mask) + ", byte " + std::to_string(c.at));
        Bytes bytes = hostile_bmp(c.layout);
        if (c.at != 0)
            bytes[c.at] = c.value;
        FileBytes file = owned_copy(bytes);
        Why why;
        const bool accepted = check_bmp(file, PictureRole::slide, why);
        if (c.refusal != nullptr) {
            EXPECT_FALSE(accepted);
            EXPECT_NE(std::string(why.text).find(c.refusal), std::string::npos) << why.text;
            free_media_file(file);
            continue;
        }
        ASSERT_TRUE(accepted) << why.text;
        ASSERT_TRUE(mend_bmp(file, why)) << why.text;
        EXPECT_EQ(read_u32(file, 14), 40u);
        ASSERT_TRUE(check_bmp(file, PictureRole::slide, why)) << why.text;
        SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data, int(file.size)), 1);
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        EXPECT_EQ(loaded->format->Gmask, c.layout.green_mask);
        // The pixels of the same picture with a 40-byte header from the start.
        SDL_Surface* plain = load(sized(c.layout, 40));
        ASSERT_NE(plain, nullptr) << SDL_GetError();
        ASSERT_EQ(loaded->pitch, plain->pitch);
        EXPECT_EQ(std::memcmp(loaded->pixels, plain->pixels, std::size_t(plain->pitch * plain->h)),
                  0);
        if (c.layout.red_mask == 0x7c00)
            EXPECT_EQ(art_of(loaded), hostile_art);
        SDL_FreeSurface(plain);
        SDL_FreeSurface(loaded);
        free_media_file(file);
    }
}

// Run-length data that runs off the picture or the file is cut, not followed;
// a top-down run-length picture is no BMP at all.
TEST(BmpMend, HostileRunLengthsStayInsideThePicture)
{
    Bytes wild = hostile_bmp({.bits = 8, .rle = true});
    const std::size_t pixels = read_u32(FileBytes{wild.data(), wild.size()}, 10);
    wild.resize(pixels);
    for (const std::uint8_t b : {255, 1, 0, 2, 255, 255, 255, 1, 0, 40, 1, 2, 3})
        wild.push_back(b); // a long run, a far jump, an absolute run cut short
    Bytes top_down = hostile_bmp({.height = -16, .bits = 8, .rle = true});
    for (Bytes* bytes : {&wild, &top_down}) {
        FileBytes file{static_cast<std::uint8_t*>(std::malloc(bytes->size())), bytes->size()};
        std::memcpy(file.data, bytes->data(), bytes->size());
        Why why;
        ASSERT_TRUE(check_bmp(file, PictureRole::slide, why)) << why.text;
        const bool mended = mend_bmp(file, why);
        EXPECT_EQ(mended, bytes == &wild) << why.text;
        if (!mended)
            EXPECT_NE(std::string(why.text).find("top-down"), std::string::npos) << why.text;
        free_media_file(file);
    }
}

// A 5-6-5 slide is widened to 24 bits, so that its fade has 8-bit alpha; at
// full strength the screen gets back exactly the pixels it stored. A
// background already in the screen's format is drawn as loaded.
TEST(Conversion, A565SlideBecomes24BitAndKeepsItsPixels)
{
    SDL_Surface* p = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 16, 0xf800, 0x07e0, 0x001f, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(p->pixels) + y * p->pitch)[x] =
                Uint16(0x9e3b * (y * 8 + x + 1));
    SDL_Surface* wide = as_slide(p);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(wide, p);
    EXPECT_EQ(wide->format->BitsPerPixel, 24);
    SDL_Surface* back = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 16, 0xf800, 0x07e0, 0x001f, 0);
    ASSERT_EQ(SDL_BlitSurface(wide, nullptr, back, nullptr), 0);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(std::memcmp(static_cast<Uint8*>(back->pixels) + y * back->pitch,
                              static_cast<Uint8*>(p->pixels) + y * p->pitch, 16),
                  0)
            << "row " << y;
    EXPECT_EQ(as_background(p, back->format), p);
    SDL_FreeSurface(back);
    SDL_FreeSurface(wide);
    SDL_FreeSurface(p);
}

} // namespace
