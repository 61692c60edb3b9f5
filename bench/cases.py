#!/usr/bin/env python3
"""Writes the cases files of the cases benchmark (bench/README.md) into a folder:
animals1000.tst, the two cases of examples/animals.tst taken in turn 1,000 times, and for each
shape of the generated bases SHAPE100.tst, 100 cases of its goal expecting its result, with
SHAPE1.tst holding the first of them.

    bench/cases.py OUT_DIR [BENCH_DIR]     (BENCH_DIR: /work/kb-bench by default)
"""
import pathlib
import sys

out = pathlib.Path(sys.argv[1])
bench = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else "/work/kb-bench")
root = pathlib.Path(__file__).resolve().parent.parent
out.mkdir(parents=True, exist_ok=True)


def w(text):
    return text.encode("cp1251")


animals = (root / "examples/animals.tst").read_bytes().replace(b"\r\n", b"\n")
cases = [c.strip(b"\n") for c in animals.split(b"\n\n")[1:]]
(out / "animals1000.tst").write_bytes(
    b"".join(cases[k % 2].replace(b"\n", b"\r\n") + b"\r\n\r\n" for k in range(1000)))

for shape in ("chain", "fan", "dag"):
    goal = (bench / f"{shape}_100000.goal").read_bytes().strip()
    expected = (bench / f"{shape}_100000.expected").read_bytes().strip().split(b"\n")
    one = lambda k: (w("случай: ") + str(k).encode() + b"\r\n" + w("цель: ") + goal + b"\r\n" +
                     b"".join(w("ожидается: ") + e.strip() + b"\r\n" for e in expected))
    (out / f"{shape}100.tst").write_bytes(b"".join(one(k) for k in range(100)))
    (out / f"{shape}1.tst").write_bytes(one(0))
