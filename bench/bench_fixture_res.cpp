// Writes a stand-in res/ folder (background, sixteen slides, module) for
// bench/measure.sh when the build has no real pictures and music yet.
//   bench_fixture_res FOLDER [24|16]
#include "fixture_media.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_fixture_res FOLDER [24|16]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int bits = argc > 2 ? std::atoi(argv[2]) : 24;
    bool ok = write_file(folder + "/back.dat", fixture_picture(-1, bits));
    for (int i = 0; i < 16; ++i)
        ok &= write_file(folder + "/sl" + std::to_string(i) + ".dat", fixture_picture(i, bits));
    ok &= write_file(folder + "/zozom.xm", fixture_module());
    if (!ok)
        std::fprintf(stderr, "bench_fixture_res: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
