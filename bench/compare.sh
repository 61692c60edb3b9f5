#!/usr/bin/env bash
# Times kbconsult side by side with two established rule engines and with the floor of reading
# a rules file, on the same generated knowledge bases, and prints one table.
#
#   bench/compare.sh [N]...          (default: 100000 1000000)
#
# For every N and every shape (chain, fan, dag) of the yardstick generator:
#   kbconsult     build/kbconsult SHAPE_N.rul SHAPE_N.fct -g GOAL   (load + consult)
#   swi-prolog    swipl bc.pl -- SHAPE_N.pl                          (backward chaining)
#   clips         sh run_clips.sh SHAPE_N.clp                        (forward chaining)
# each run RUNS times (default 3; a run past TIMEOUT seconds, default 150, or CLIPS_TIMEOUT,
# default 60, for CLIPS, whose load is quadratic, is stopped and the engine not run again there), with the median wall time, the peak resident memory, whether the goal's values
# are those of SHAPE_N.expected, and each peer's time over ours. A second table sets the reading
# of the rules file alone (kbconsult SHAPE_N.rul) against the floor program on the same file.
#
# Environment: BENCH_TOOLS, the yardstick folder (default ../shared/bench beside the project);
# KB_DIR, where the knowledge bases are generated (default build/bench/kb; ~1.1 GB for all
# sizes); RUNS; TIMEOUT; ENGINES (default "kbconsult swi-prolog clips").
# Installs swi-prolog-nox and clips with apt when missing. Not part of ./test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=${BENCH_TOOLS:-$root/../shared/bench}
kbdir=${KB_DIR:-$root/build/bench/kb}
runs=${RUNS:-3}
timeout_s=${TIMEOUT:-150}
clips_timeout_s=${CLIPS_TIMEOUT:-60}
engines=${ENGINES:-kbconsult swi-prolog clips}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
shapes=(chain fan dag)
work=$root/build/bench
mkdir -p "$work" "$kbdir"

# ---- what the benchmark needs ----
need=()
command -v swipl >/dev/null || need+=(swi-prolog-nox)
command -v clips >/dev/null || need+=(clips)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=300 \
    install -y --no-install-recommends "${need[@]}"
fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target kbconsult >/dev/null
gcc -O2 -o "$work/floor" "$tools/floor.c"

for n in "${sizes[@]}"; do
  missing=0
  for s in "${shapes[@]}"; do [ -f "$kbdir/${s}_$n.expected" ] || missing=1; done
  if [ $missing -eq 1 ]; then
    echo "generating the knowledge bases of size $n in $kbdir" >&2
    (cd "$kbdir" && python3 "$tools/gen_kb.py" --out . "$n" >/dev/null)
  fi
done

# ---- one timed run: prints "seconds peakMB status" and leaves the output in $work/out ----
timed() {
  local t0 t1 status=0 limit=$timeout_s
  [ "$1" != sh ] || limit=$clips_timeout_s
  t0=$(date +%s.%N)
  timeout "$limit" /usr/bin/time -f "%M" -o "$work/mem" "$@" >"$work/out" 2>"$work/err" ||
    status=$?
  t1=$(date +%s.%N)
  local kb
  kb=$(tail -1 "$work/mem" | grep -Eo '^[0-9]+$' || echo 0)
  awk -v a="$t0" -v b="$t1" -v k="$kb" -v s="$status" 'BEGIN { printf "%.3f %.0f %d\n", b - a, k / 1024, s }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The goal's values as the expected file gives them (UTF-8, one per line).
expected() { iconv -f CP1251 -t UTF-8 "$kbdir/$1.expected" | tr -d '\r'; }

answer_ok() { # engine kbname -> yes/no
  local got
  case $1 in
  kbconsult) got=$(cat "$work/out") ;;
  *) got=$(sed -n 's/^RESULT //p' "$work/out") ;;
  esac
  if [ "$1" = clips ]; then # CLIPS lists facts in its own order
    [ "$(sort <<<"$got")" = "$(expected "$2" | sort)" ] && echo yes || echo no
  else
    [ "$got" = "$(expected "$2")" ] && echo yes || echo no
  fi
}

command_for() { # engine kbname
  case $1 in
  kbconsult) echo "$root/build/kbconsult $kbdir/$2.rul $kbdir/$2.fct -g $(cat "$kbdir/$2.goal")" ;;
  swi-prolog) echo "swipl $tools/bc.pl -- $kbdir/$2.pl" ;;
  clips) echo "sh $tools/run_clips.sh $kbdir/$2.clp" ;;
  esac
}

declare -A T M A
results=$work/results.txt
: >"$results"
for n in "${sizes[@]}"; do
  for s in "${shapes[@]}"; do
    name=${s}_$n
    for e in $engines; do
      times=() mem=0 ok=yes note=""
      for ((k = 1; k <= runs; k++)); do
        # shellcheck disable=SC2046
        read -r sec mb status < <(timed $(command_for "$e" "$name"))
        if [ "$status" -eq 124 ]; then
          note="> $timeout_s"
          [ "$e" != clips ] || note="> $clips_timeout_s"
          break
        fi
        if [ "$status" -ne 0 ]; then
          why=error
          if grep -qai 'stack limit' "$work/err" "$work/out"; then why="stack limit"
          elif grep -qai 'memory' "$work/err" "$work/out"; then why="out of memory"; fi
          note="failed ($why)"
          break
        fi
        times+=("$sec")
        [ "$mb" -gt "$mem" ] && mem=$mb
        [ "$(answer_ok "$e" "$name")" = yes ] || ok=no
      done
      if [ -n "$note" ]; then
        T[$e,$name]=$note M[$e,$name]=- A[$e,$name]=-
      else
        T[$e,$name]=$(printf '%s\n' "${times[@]}" | median) M[$e,$name]=$mem A[$e,$name]=$ok
      fi
      echo "$n $s $e ${T[$e,$name]} ${M[$e,$name]} ${A[$e,$name]}" >>"$results"
      echo "  $n $s $e: ${T[$e,$name]} s, ${M[$e,$name]} MB, answer ${A[$e,$name]}" >&2
    done
  done
done

# ---- the tables ----
ratio() { # peer seconds over ours
  awk -v p="$1" -v u="$2" 'BEGIN { if (p ~ /^[0-9.]+$/ && u ~ /^[0-9.]+$/ && u > 0) printf "%.1f", p / u; else if (p ~ /^>/) printf "> %.0f", substr(p, 3) / u; else printf "-" }'
}
echo
echo "| N | shape | engine | median s | peak MB | answer | peer / kbconsult |"
echo "|---|---|---|---|---|---|---|"
for n in "${sizes[@]}"; do
  for s in "${shapes[@]}"; do
    name=${s}_$n
    for e in $engines; do
      r="-"
      [ "$e" = kbconsult ] || r=$(ratio "${T[$e,$name]}" "${T[kbconsult,$name]:-}")
      echo "| $n | $s | $e | ${T[$e,$name]} | ${M[$e,$name]} | ${A[$e,$name]} | $r |"
    done
  done
done

# Reading alone: kbconsult loading only the rules file, against the floor on the same file.
echo
echo "| N | shape | MB | kbconsult read s | kbconsult MB/s | floor MB/s | kbconsult / floor |"
echo "|---|---|---|---|---|---|---|"
for n in "${sizes[@]}"; do
  for s in "${shapes[@]}"; do
    f=$kbdir/${s}_$n.rul
    bytes=$(stat -c %s "$f")
    times=()
    for ((k = 1; k <= runs; k++)); do
      read -r sec _ _ < <(timed "$root/build/kbconsult" "$f")
      times+=("$sec")
    done
    ours=$(printf '%s\n' "${times[@]}" | median)
    fl=$("$work/floor" "$f" 3 | awk '/^read_s/ { r = $2 } /^scan_s/ { s = $2 } END { print r + s }')
    awk -v b="$bytes" -v u="$ours" -v f="$fl" -v n="$n" -v s="$s" 'BEGIN {
      printf "| %s | %s | %.1f | %.3f | %.0f | %.0f | %.2f |\n", n, s, b / 1e6, u, b / u / 1e6, b / f / 1e6, f / u }'
  done
done

# The targets: SWI-Prolog's time at least 30 times ours and its peak memory at least twice
# ours; time(largest N) / time(smallest N) at most 12 on every shape.
echo
if [[ " $engines " == *" swi-prolog "* ]]; then
  for n in "${sizes[@]}"; do
    for s in "${shapes[@]}"; do
      name=${s}_$n
      awk -v n="$n" -v s="$s" -v p="${T[swi-prolog,$name]}" -v u="${T[kbconsult,$name]}" \
        -v pm="${M[swi-prolog,$name]}" -v um="${M[kbconsult,$name]}" 'BEGIN {
        t = (p ~ /^[0-9.]+$/) ? sprintf("%.1fx faster (%s)", p / u, p / u >= 30 ? "met" : "missed") : "SWI-Prolog did not finish"
        m = (pm ~ /^[0-9]+$/) ? sprintf("%.2f of its memory (%s)", um / pm, um * 2 <= pm ? "met" : "missed") : "-"
        printf "%s %s: than SWI-Prolog %s; %s\n", n, s, t, m }'
    done
  done
fi
if [ ${#sizes[@]} -ge 2 ]; then
  lo=${sizes[0]} hi=${sizes[${#sizes[@]} - 1]}
  for s in "${shapes[@]}"; do
    awk -v s="$s" -v a="${T[kbconsult,${s}_$hi]}" -v b="${T[kbconsult,${s}_$lo]}" -v hi="$hi" -v lo="$lo" \
      'BEGIN { printf "kbconsult %s: time(%s) / time(%s) = %.1f (%s)\n", s, hi, lo, a / b, a / b <= 12 ? "met" : "missed" }'
  done
fi
