// SPDX-License-Identifier: MIT
// Writes a stand-in res/ folder, for the desktop, Windows and measuring scripts
// when the build has not made the real pictures:
//   standin_res RES_FOLDER [24|16]
#include "support/media.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: standin_res RES_FOLDER [24|16]\n");
        return 2;
    }
    const int bits = argc == 3 ? std::atoi(argv[2]) : 24;
    if (!write_res(argv[1], bits)) {
        std::fprintf(stderr, "standin_res: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
