// SPDX-License-Identifier: MIT
// Where the tests make their scratch files and folders: under $TMPDIR, or /tmp
// where it is unset or empty, as docs/building.md says.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <stdlib.h>

// $TMPDIR, or /tmp.
inline std::string temp_base()
{
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base ? base : "/tmp";
}

// A new, empty folder temp_base()/NAME-XXXXXX; empty when none could be made.
inline std::string make_temp_folder(const std::string& name)
{
    const std::string pattern = temp_base() + "/" + name + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) != nullptr ? std::string(buf.data()) : std::string();
}
