// SPDX-License-Identifier: MIT
// A finished file's sound measured as a viewer's player gets it: its sound
// stream decoded and measured by the same meter the render uses, so a release
// can check the videos it ships rather than trust the gain that went in.
#pragma once

#include "loudness.h"

#include <string>

// False, with one line said, when the file has no sound or cannot be decoded.
bool measure_file(const std::string& path, Loudness& level);
// Whether a level is what upload sites take as it is: upload_loudness within
// half a LU, the true peak at most upload_true_peak.
bool at_upload_level(const Loudness& level);
