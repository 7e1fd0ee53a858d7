// SPDX-License-Identifier: MIT
// Writes the fuzz targets' seeds into OUT/module and OUT/picture: every
// made-to-order module of the hostile tables, the stand-in module, XM files
// that other loaders' signatures would claim, small files of the other
// module formats the player knows, and the BMP layouts of every depth and
// header. make fuzz starts from them and the kept corpus (tests/fuzz/run.sh).
//   fuzz_seeds OUT STANDIN_XM
#include "support/hostile_media.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using namespace std::string_view_literals;

namespace {

void write(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// bytes with tag written over them at offset, grown to hold it.
Bytes tagged(Bytes bytes, std::size_t offset, std::string_view tag)
{
    if (bytes.size() < offset + tag.size())
        bytes.resize(offset + tag.size());
    std::copy(tag.begin(), tag.end(), bytes.begin() + std::ptrdiff_t(offset));
    return bytes;
}

// The other formats' signatures at their offsets, on a file of zeros of the
// given size: enough for each loader's test to say yes and its reader to start.
struct ForeignFile {
    const char* name;
    std::size_t offset;
    std::string_view tag;
    std::size_t size;
};

constexpr ForeignFile foreign_files[] = {
    {"mod_mk.mod", 1080, "M.K."sv, 1084 + 1024},
    {"mod_8chn.mod", 1080, "8CHN"sv, 1084 + 2048},
    {"mod_flt4.mod", 1080, "FLT4"sv, 1084 + 1024},
    {"s3m.s3m", 44, "SCRM"sv, 96 + 64},
    {"stm.stm", 20, "!Scream!\x1a\x02"sv, 1168},
    {"it.it", 0, "IMPM"sv, 192 + 64},
    {"669.669", 0, "if"sv, 0x1f1 + 0x600},
    {"mtm.mtm", 0, "MTM\x10"sv, 66 + 32},
    {"ult.ult", 0, "MAS_UTrack_V004"sv, 64 + 256},
    {"far.far", 0, "FAR\xfe"sv, 98 + 256},
    {"med.med", 0, "MMD0"sv, 52 + 256},
    {"okt.okt", 0, "OKTASONGCMOD"sv, 64 + 64},
    {"amf.amf", 0, "AMF\x0e"sv, 64 + 128},
    {"gdm.gdm", 0, "GDM\xfe"sv, 157},
    {"imf.imf", 60, "IM10"sv, 832},
    {"dsm.dsm", 0, "RIFF\0\0\0\0DSMF"sv, 64},
    {"apun.apun", 0, "APUN\x01\x00"sv, 64},
    {"stx.stx", 60, "SCRM"sv, 96},
};

void write_modules(const fs::path& out, const fs::path& standin)
{
    fs::create_directories(out);
    for (int f = 0; f <= int(XmFault::name_high_bytes); ++f)
        write(out / ("xm_" + xm_fault_name(XmFault(f)) + ".xm"), hostile_xm(XmFault(f)));
    std::ifstream in(standin, std::ios::binary);
    const Bytes song{std::istreambuf_iterator<char>(in), {}};
    write(out / "standin.xm", song);
    // A sound XM that another loader's test would claim first.
    const Bytes plain = hostile_xm(XmFault::none);
    write(out / "xm_mod_tag.xm", tagged(plain, 1080, "M.K."));
    write(out / "xm_s3m_tag.xm", tagged(plain, 44, "SCRM"));
    write(out / "xm_stm_tag.xm", tagged(plain, 20, "!Scream!\x1a\x02"sv));
    for (const ForeignFile& file : foreign_files)
        write(out / file.name, tagged(Bytes(file.size, 0), file.offset, file.tag));
}

constexpr BmpSpec bmp_layouts[] = {
    {},
    {.height = -16},
    {.bits = 1},
    {.bits = 4},
    {.bits = 8},
    {.bits = 16},
    {.bits = 32},
    {.bits = 32, .alpha_mask = true},
    {.bits = 8, .rle = true},
    {.bits = 4, .rle = true},
    {.bits = 8, .info_size = 124},
    {.bits = 16, .red_mask = 0xf800, .green_mask = 0x07e0, .blue_mask = 0x001f},
    {.bits = 16, .info_size = 64, .red_mask = 0x7c00, .green_mask = 0x03e0, .blue_mask = 0x001f},
    {.bits = 32, .red_mask = 0xff0000, .green_mask = 0xff00, .blue_mask = 0xff},
    {.width = 48, .height = 20, .bits = 8, .colours_used = 2},
    {.cut_to = 30},
};

void write_pictures(const fs::path& out)
{
    fs::create_directories(out);
    int n = 0;
    for (const BmpSpec& layout : bmp_layouts)
        write(out / ("bmp_" + std::to_string(n++) + ".bmp"), hostile_bmp(layout));
    // One background, at the window's size in 8 bits: the converter's other path.
    write(out / "background.bmp",
          hostile_bmp({.width = 320, .height = 240, .bits = 8, .rle = true}));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT STANDIN_XM\n");
        return 2;
    }
    write_modules(fs::path(argv[1]) / "module", argv[2]);
    write_pictures(fs::path(argv[1]) / "picture");
    return 0;
}
