#!/usr/bin/env bash
# Instruction counts per iteration under callgrind, for every benchmark of one program that
# marks its timed loop with InstructionCount, and the ratio of each subject to the baseline
# named with it. Instructions of every thread count; waiting does not. A cross-check of the
# timed ratios that machine load cannot move.
# Usage: bench/callgrind_ratios.sh PROGRAM 'SUBJECT=BASELINE' ... [-- benchmark flags]
set -euo pipefail
PROGRAM="$1"; shift
PAIRS=()
while (($#)) && [ "$1" != "--" ]; do PAIRS+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$OUT/cg.%p" --dump-instr=no \
    "$PROGRAM" --benchmark_repetitions=1 "$@" >/dev/null 2>"$OUT/log" || {
    tail -20 "$OUT/log"; exit 1; }
# Each dump: "desc: Trigger: Client Request: NAME/ITERATIONS" and "summary: INSTRUCTIONS".
per_iteration() {
    for dump in "$OUT"/cg.*; do
        awk '/^desc: Trigger: Client Request: / {label=$5} /^summary:/ {print label, $2}' "$dump"
    done | awk -v name="$1" '{split($1, part, "/"); n=part[length(part)]; sub("/[0-9]+$", "", $1);
        if ($1 == name && n > 0) {v = $2 / n; if (best == "" || v < best) best = v}}
        END {print best}'
}
for pair in "${PAIRS[@]}"; do
    subject="${pair%%=*}"; baseline="${pair#*=}"
    s=$(per_iteration "$subject"); b=$(per_iteration "$baseline")
    if [ -z "$s" ] || [ -z "$b" ]; then echo "  $subject: not measured"; continue; fi
    awk -v s="$s" -v b="$b" -v sn="$subject" -v bn="$baseline" 'BEGIN {
        printf "  %-28s %14.0f instructions per iteration, %-24s %14.0f  ratio %.2fx\n", sn, s, bn, b, s / b}'
done
