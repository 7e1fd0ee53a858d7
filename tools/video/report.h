// SPDX-License-Identifier: MIT
// The tool's stderr: one-line messages, and a progress line that a message
// never runs into.
#pragma once

// "tavolin2-video: " and the message on a line of its own.
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...);
// Rewrites the progress line in place; it stays open until a message or
// end_progress_line.
[[gnu::format(printf, 1, 2)]] void progress_line(const char* format, ...);
void end_progress_line();
