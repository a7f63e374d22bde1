#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The poll authors
# SPDX-License-Identifier: MIT
"""Holds poll against the floor of its cost, and measures its peak memory.

Every vote costs poll seven writes: six ballot lines and the prompt. The
baseline (baseline.c) makes the same writes with the same bytes and does
nothing else. Both get the same votes through a pipe, and their standard
output goes to /dev/null, where a write costs least, so that poll's own
work weighs as much as it can. Runs alternate between the two, each on
the same processor, and the medians are compared, so that the noise of a
shared machine cancels. Peak memory is what GNU time (/usr/bin/time, from
Debian's package time) reports.

    bench/run.py [BUILD_DIR]     (default: build, as README.md makes it)
"""

import os
import statistics
import subprocess
import sys
import tempfile

VOTES = 200_000
RUNS = 15
CPU_GOAL = 1.25
MEMORY_GOAL = 1.10

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
POLL = os.path.join(BUILD, "poll")
BASELINE = os.path.join(BUILD, "bench-baseline")


# Every measured run is on the same processor, so that moving between
# processors adds no noise.
CPU = max(os.sched_getaffinity(0))


def run(command, input_path, output):
    """Runs command with input_path piped to its standard input; returns
    (wall seconds, CPU seconds)."""
    with open(input_path, "rb") as source:
        feeder = subprocess.Popen(["cat"], stdin=source, stdout=subprocess.PIPE)
    start = os.times().elapsed
    child = subprocess.Popen(command, stdin=feeder.stdout, stdout=output,
                             preexec_fn=lambda: os.sched_setaffinity(0, {CPU}))
    feeder.stdout.close()
    _, status, usage = os.wait4(child.pid, 0)
    wall = os.times().elapsed - start
    feeder.wait()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed: wait status {status}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_memory(program, input_path):
    """Peak resident KiB of program on input_path. The parent's own
    resident set would count for a child it starts directly, so GNU time
    starts it."""
    with tempfile.NamedTemporaryFile("r") as report, open(os.devnull, "wb") as null:
        run(["/usr/bin/time", "-f", "%M", "-o", report.name, program], input_path, null)
        return int(report.read().split()[-1])


def output_of(program, input_path):
    with tempfile.TemporaryFile() as out:
        run([program], input_path, out)
        out.seek(0)
        return out.read()


def write_input(directory, name, chunks):
    path = os.path.join(directory, name)
    with open(path, "wb") as f:
        for chunk in chunks:
            f.write(chunk)
    return path


def main():
    if not os.access(POLL, os.X_OK):
        sys.exit(f"no {POLL}: build it first, as README.md says")
    subprocess.run(["cc", "-O2", "-o", BASELINE, os.path.join(HERE, "baseline.c")], check=True)
    with tempfile.TemporaryDirectory() as tmp:
        # Cycling through the ballot leaves the counts falling along it, as
        # the baseline's report needs.
        votes = write_input(tmp, "votes", ["".join(f"{i % 6 + 1}\n" for i in range(VOTES)).encode()])
        if output_of(POLL, votes) != output_of(BASELINE, votes):
            sys.exit("poll and the baseline wrote different output")

        results = {POLL: [], BASELINE: []}
        with open(os.devnull, "wb") as null:
            for _ in range(RUNS):
                for program in results:
                    results[program].append(run([program], votes, null))
        print(f"{VOTES} votes through a pipe, output to /dev/null, median of {RUNS} runs:")
        cpu = {}
        for program, runs in results.items():
            wall = statistics.median(r[0] for r in runs)
            cpu[program] = statistics.median(r[1] for r in runs)
            name = os.path.basename(program)
            print(f"  {name:15} {VOTES / wall:12,.0f} votes/s   CPU {cpu[program]:.3f} s")
        ratio = cpu[POLL] / cpu[BASELINE]
        print(f"  CPU time, poll / baseline: {ratio:.3f} "
              f"(goal at most {CPU_GOAL}: {'met' if ratio <= CPU_GOAL else 'NOT MET'})")

        print("Peak resident memory of poll:")
        empty = write_input(tmp, "empty", [])
        zeros = write_input(tmp, "zeros", [b"0" * (1 << 20)] * 100 + [b"1\n"])
        line = write_input(tmp, "line", [b"1 " * 1_000_000 + b"\n"])
        base = peak_memory(POLL, empty)
        print(f"  empty input                         {base:8} KiB")
        for label, path in [("100 MiB of leading zeros, one vote", zeros),
                            ("a million votes on one line", line)]:
            peak = peak_memory(POLL, path)
            verdict = "met" if peak <= base * MEMORY_GOAL else "NOT MET"
            print(f"  {label:35} {peak:8} KiB  ({peak / base:.3f} of empty; "
                  f"goal at most {MEMORY_GOAL}: {verdict})")


if __name__ == "__main__":
    main()
