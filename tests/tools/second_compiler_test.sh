#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The generators give the same bytes whichever compiler builds them: res/ and
# the icons made by a tools-only build with clang++ equal the ones this build
# made. A generator whose output hangs on something C++ leaves to the
# compiler (the order of a call's arguments, say) differs here first, and on
# another machine's build later.
# Usage: second_compiler_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
other=$build_dir/tools-clang
command -v clang++ >/dev/null || { echo "FAIL: clang++ is missing (scripts/packages-test.txt)"; exit 1; }
cmake -S "$source_dir" -B "$other" -DTAVOLIN_TOOLS_ONLY=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$other" -j "${JOBS:-4}" >/dev/null
failures=0
for folder in res icons; do
    while IFS= read -r file; do
        if ! cmp -s "$build_dir/$folder/$file" "$other/$folder/$file"; then
            echo "FAIL: $folder/$file differs built with clang++:"
            cmp -l "$build_dir/$folder/$file" "$other/$folder/$file" 2>&1 | wc -l | sed 's/^/  bytes differing: /'
            failures=$((failures + 1))
        fi
    done < <(cd "$build_dir/$folder" && find . -type f -printf '%P\n' | sort)
done
((failures == 0)) || exit 1
echo "ok: res/ and the icons are the same bytes built with g++ and with clang++"
