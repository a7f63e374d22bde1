#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The poll authors
# SPDX-License-Identifier: MIT

# Fuzzes poll's standard input with AFL++ on a build with AddressSanitizer
# and UndefinedBehaviorSanitizer, for the given number of seconds.
# Prints the executions, crashes and hangs; exits 1 if there was any crash
# or hang (the inputs are kept under the work folder it names).
#
#   fuzz/run.sh SECONDS [WORK_DIR]
set -euo pipefail

seconds=${1:?usage: fuzz/run.sh SECONDS [WORK_DIR]}
top=$(cd "$(dirname "$0")/.." && pwd)
work=${2:-$top/build-fuzz}

# afl-clang-fast++, since afl-g++-fast fails its own GCC version check.
CXX=afl-clang-fast++ \
CXXFLAGS="-g -fsanitize=address,undefined -fno-sanitize-recover=all" \
  cmake -S "$top" -B "$work" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
AFL_QUIET=1 cmake --build "$work" >/dev/null

seeds=$work/seeds
rm -rf "$seeds" "$work/findings"
mkdir -p "$seeds"
n=0
for seed in '1\n1\n4\n0\n' '3 3 0\n' '3x' '+4 -0 007\n' '2147483648\n1\n' \
            '\t\v\f\r 6\n\n5' '-\n' '7\n1'; do
  printf -- "$seed" > "$seeds/$((n += 1))"
done

# Votes cost output: a long input of valid votes takes a while, which is no
# hang. The timeout leaves room for the largest input AFL++ makes.
AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 \
AFL_NO_AFFINITY=1 \
  afl-fuzz -i "$seeds" -o "$work/findings" -V "$seconds" -t 5000 -m none \
    -- "$work/poll" > "$work/afl.log" 2>&1 || {
  tail -n 20 "$work/afl.log" >&2
  exit 1
}

stats=$work/findings/default/fuzzer_stats
field() { awk -v k="$1" '$1 == k { print $3 }' "$stats"; }
execs=$(field execs_done)
crashes=$(field saved_crashes)
hangs=$(field saved_hangs)
echo "fuzz: $seconds s, $execs executions, $crashes crashes, $hangs hangs"
if [ "$crashes" != 0 ] || [ "$hangs" != 0 ]; then
  echo "fuzz: inputs in $work/findings/default/{crashes,hangs}" >&2
  exit 1
fi
