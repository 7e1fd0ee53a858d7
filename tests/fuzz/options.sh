# SPDX-License-Identifier: MIT
# Sourced by the fuzz scripts: the sanitizers' settings and the limits every
# run of a fuzz target shares, the fuzzing and the suite's replay alike.
# A sanitizer's report ends the input's run, but for the one every module with
# an 8-bit sample shows (ubsan.supp says why), and leaks are reported.
fuzz_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$fuzz_dir/ubsan.supp
export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1
# Seconds an input may take: the player mixes one second in a small fraction of one.
fuzz_timeout=10
# Memory an input may take: the module limit is 64 MB, a picture 1 MB.
fuzz_rss_mb=2560
