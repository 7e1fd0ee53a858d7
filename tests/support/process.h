// SPDX-License-Identifier: MIT
// What the tests read about a running process from /proc.
#pragma once

// True once the process has handlers of its own for SIGINT and SIGTERM, so a
// stop signal sent now is taken, not fatal.
bool handles_stop_signals(int pid);
