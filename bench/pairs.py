#!/usr/bin/env python3
"""Times two commands against each other, the way bench/README.md's ratios are measured.

    bench/pairs.py N 'COMMAND A' 'COMMAND B'

Runs A and B in turn (one warm-up each, then N counted pairs: A B A B ...), reads each one's
standard output through a pipe and throws it away, and prints the median wall time of A and of B,
the medians of the pairs' ratios A/B of wall time, processor time (user + system) and user time,
and the peak resident memory of each (MiB, the largest over the runs), all from the kernel's
accounting of the finished process (wait4). Example, --check against loading alone:

    bench/pairs.py 7 'build/kbconsult dag_1000000.rul dag_1000000.fct --check' \
                     'build/kbconsult dag_1000000.rul dag_1000000.fct'
"""
import os
import shlex
import statistics
import subprocess
import sys
import time


def run(command):
    """One run: wall seconds, processor seconds, user seconds, peak MiB."""
    start = time.perf_counter()
    child = subprocess.Popen(shlex.split(command), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    while child.stdout.read(1 << 16):
        pass
    _, _, usage = os.wait4(child.pid, 0)
    child.stdout.close()
    return (time.perf_counter() - start, usage.ru_utime + usage.ru_stime, usage.ru_utime,
            usage.ru_maxrss / 1024)


def ratio(a, b):
    return a / b if b > 0 else float("nan")


def main():
    count, first, second = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    run(first)
    run(second)
    pairs = [(run(first), run(second)) for _ in range(count)]
    median = statistics.median
    print("A %.3f B %.3f | A/B wall %.2f cpu %.2f user %.2f | peak MiB %.1f / %.1f (n=%d)" % (
        median(a[0] for a, _ in pairs), median(b[0] for _, b in pairs),
        median(ratio(a[0], b[0]) for a, b in pairs), median(ratio(a[1], b[1]) for a, b in pairs),
        median(ratio(a[2], b[2]) for a, b in pairs),
        max(a[3] for a, _ in pairs), max(b[3] for _, b in pairs), count))


if __name__ == "__main__":
    main()
