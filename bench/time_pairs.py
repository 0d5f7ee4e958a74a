#!/usr/bin/env python3
"""Times two commands on one program side by side, as whole processes.

    time_pairs.py PAIRS PROGRAM -- COMMAND_A ... -- COMMAND_B ...

Runs A and B on PROGRAM (appended to each command) PAIRS times, alternating
A, B, A, B so that a slower or faster moment of the machine falls on both,
and prints each one's median wall time and peak memory, and the ratio A / B
taken pair by pair: its median and range. The output of the commands goes
to /dev/null; a command that fails stops the run with its error output.
"""
import os
import statistics
import subprocess
import sys
import time


def run(command, program):
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen(command + [program], stdout=sink, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        errors = child.stderr.read().decode(errors="replace")
        child.stderr.close()
        child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.stderr.write(errors)
        sys.exit(f"{' '.join(command)} failed with exit code {child.returncode}")
    return wall, usage.ru_maxrss


def main():
    args = sys.argv[1:]
    if len(args) < 5 or args[2] != "--" or "--" not in args[3:]:
        print(__doc__)
        return 2
    pairs, program = int(args[0]), args[1]
    split = args.index("--", 3)
    first, second = args[3:split], args[split + 1:]
    times = {0: [], 1: []}
    peaks = {0: 0, 1: 0}
    for _ in range(pairs):
        for side, command in enumerate((first, second)):
            wall, peak = run(command, program)
            times[side].append(wall)
            peaks[side] = max(peaks[side], peak)
    for side, command in enumerate((first, second)):
        print(f"  {' '.join(command)}: median {statistics.median(times[side]):.3f} s, peak {peaks[side]} KB")
    ratios = [a / b for a, b in zip(times[0], times[1])]
    print(f"  ratio over {pairs} pairs: median {statistics.median(ratios):.3f}, "
          f"range {min(ratios):.3f} to {max(ratios):.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
