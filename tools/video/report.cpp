// SPDX-License-Identifier: MIT
// Messages and the progress line, both on stderr.
#include "report.h"

#include <cstdarg>
#include <cstdio>

namespace {

// One flag, line_open, records that a progress line still lacks its newline, so that report ends
// it before writing.
bool line_open = false;

} // namespace

void end_progress_line()
{
    if (line_open)
        std::fputc('\n', stderr);
    line_open = false;
}

void report(const char* format, ...)
{
    end_progress_line();
    std::va_list args;
    va_start(args, format);
    std::fputs("tavolin2-video: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

void progress_line(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::fputs("\rtavolin2-video: ", stderr);
    std::vfprintf(stderr, format, args);
    // No newline is written, so the flush pushes out text that a buffered stream could hold back.
    std::fflush(stderr);
    va_end(args);
    line_open = true;
}
