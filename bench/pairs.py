#!/usr/bin/env python3
"""Times two commands against each other, the way bench/README.md's ratios are measured.

    bench/pairs.py [--null] [--warm] N 'COMMAND A' 'COMMAND B'

Runs A and B in turn (one warm-up each, then N counted pairs: A B A B ...) and prints the median
wall time of A and of B, the medians of the pairs' ratios A/B of wall time, processor time (user +
system) and user time, the least wall time of A and of B and their ratio, and the peak resident
memory of each (MiB, the largest over the runs), all from the kernel's accounting of the finished
process (wait4).

Each command's standard output is read through a pipe and thrown away, in reads of up to 1 MiB
straight from the pipe, so that the reader keeps up with a writer of hundreds of megabytes (a
buffered reader of 64 KiB pieces made the 1e6 chain's `--how` wait for it: 0.77 s against 0.62 s
at the least). With --null it goes to /dev/null instead: what the command itself costs, without
the pipe's copy and the waits for the reader.

With --warm each timed run follows an untimed run of the same command (A A B B ...). This machine
hands memory a process has freed back to its host after a moment (the balloon device's free page
reporting), and a process that then takes more memory than the one before it waits for the host
at each page it touches first: run in turn, the larger of A and B pays that alone, every time
(the 1e6 dag's --check: 0.03-0.35 s of kernel time after a load, 0.01-0.03 s after another
--check). Warmed, each command finds at hand the memory its own run took.

The least times are printed because on this virtual machine the noise only ever adds: the same
command on the same files takes from one to two times its least time, in the kernel's time (the
host's memory handed over page by page) and in user time alike; the least of many runs is the
steadiest figure of what the program itself costs. Example, --check against loading alone:

    bench/pairs.py 7 'build/kbconsult dag_1000000.rul dag_1000000.fct --check' \
                     'build/kbconsult dag_1000000.rul dag_1000000.fct'
"""
import os
import shlex
import statistics
import subprocess
import sys
import time


def run(command, to_null):
    """One run: wall seconds, processor seconds, user seconds, peak MiB."""
    start = time.perf_counter()
    sink = subprocess.DEVNULL if to_null else subprocess.PIPE
    child = subprocess.Popen(shlex.split(command), stdout=sink, stderr=subprocess.DEVNULL)
    if not to_null:
        fd = child.stdout.fileno()
        while os.read(fd, 1 << 20):
            pass
        child.stdout.close()
    _, _, usage = os.wait4(child.pid, 0)
    return (time.perf_counter() - start, usage.ru_utime + usage.ru_stime, usage.ru_utime,
            usage.ru_maxrss / 1024)


def ratio(a, b):
    return a / b if b > 0 else float("nan")


def main():
    args = sys.argv[1:]
    to_null = warm = False
    while args and args[0] in ("--null", "--warm"):
        to_null = to_null or args[0] == "--null"
        warm = warm or args[0] == "--warm"
        args = args[1:]
    count, first, second = int(args[0]), args[1], args[2]

    def timed(command):
        if warm:
            run(command, to_null)  # untimed: the memory it needs is then at hand for the next
        return run(command, to_null)

    run(first, to_null)
    run(second, to_null)
    pairs = [(timed(first), timed(second)) for _ in range(count)]
    median = statistics.median
    least_a, least_b = min(a[0] for a, _ in pairs), min(b[0] for _, b in pairs)
    print("A %.3f B %.3f | A/B wall %.2f cpu %.2f user %.2f | least A %.3f B %.3f A/B %.2f "
          "| peak MiB %.1f / %.1f (n=%d)" % (
              median(a[0] for a, _ in pairs), median(b[0] for _, b in pairs),
              median(ratio(a[0], b[0]) for a, b in pairs),
              median(ratio(a[1], b[1]) for a, b in pairs),
              median(ratio(a[2], b[2]) for a, b in pairs), least_a, least_b,
              ratio(least_a, least_b), max(a[3] for a, _ in pairs),
              max(b[3] for _, b in pairs), count))


if __name__ == "__main__":
    main()
