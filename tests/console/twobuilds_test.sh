#!/usr/bin/env bash
# The normal and the plain build (kb/plain.h) of kbconsult on one generated base of some
# thousands of rules, large enough for every speed trick to be taken (the arena, the radix key
# sort, the listing's threads): the consultation, its explanation and log, --how, --needs and
# --check must agree byte for byte.
#   tests/console/twobuilds_test.sh NORMAL_KBCONSULT PLAIN_KBCONSULT
set -uo pipefail
normal=$(realpath "$1")
plain=$(realpath "$2")
case_name=twobuilds
source "$(dirname "$0")/case_common.sh"

# A layered base: each rule concludes about an object of the layer above from two or three of
# the layers below (facts at the bottom), with repeated rules, a few cycles, unused objects and
# facts about no rule's objects, so that the checker has findings of every kind to report.
awk -v seed=7 'BEGIN {
    srand(seed)
    for (r = 1; r <= 6000; r++) {
        layer = 1 + int(rand() * 5)
        printf "правило%d:если\n", r
        n = 1 + int(rand() * 3)
        for (k = 1; k <= n; k++) {
            below = layer - 1 - int(rand() * 2); if (below < 0) below = 0
            obj = (below == 0 ? "f" : "o" below "_") int(rand() * 400)
            printf "%s=%s%s\n", obj, substr("abc", 1 + int(rand() * 3), 1), (k < n ? " и" : "")
        }
        printf "то\n"
        if (r % 997 == 0) printf "o1_%d=a,кд=50.\n", int(rand() * 400)  # a cycle through layer 1
        else if (layer == 5) printf "g=%s,кд=%d.\n", substr("abc", 1 + int(rand() * 3), 1), 1 + int(rand() * 99)
        else printf "o%d_%d=%s,кд=%d.\n", layer, int(rand() * 400), substr("abc", 1 + int(rand() * 3), 1), 1 + int(rand() * 99)
    }
}' | iconv -f UTF-8 -t CP1251 >big.rul
awk -v seed=11 'BEGIN {
    srand(seed)
    for (f = 0; f < 450; f++)
        if (rand() < 0.8) printf "f%d=%s,кд=%d\n", f, substr("abc", 1 + int(rand() * 3), 1), 1 + int(rand() * 100)
}' | iconv -f UTF-8 -t CP1251 >big.fct

for build in normal plain; do
    mkdir "$build"
    "${!build}" big.rul big.fct --check -g g -e -l "$build/g.log" --how --needs g \
        >"$build/out" 2>"$build/err"
    echo "$?" >"$build/status"
done
for f in out err status g.log; do
    cmp -s "normal/$f" "plain/$f" || fail "$f differs between the normal and the plain build"
done
[ "$(wc -l <normal/out)" -gt 1000 ] || fail "the listing is too short to take the tricks"
grep -q '^big.fct:[0-9]*: ' normal/out || fail "the checker found nothing"
finish
