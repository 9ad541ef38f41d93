# Sourced by the benchmark scripts that alternate a program with its floor.

# The median of the numbers on standard input, one per line.
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# With BENCH_PAIRS_LOG=FILE, appends one finished pair to FILE:
# "DIRECTION KIND ROWS SECONDS FLOOR_SECONDS RATIO PEAK_KB LOAD DATE".
log_pair() { # direction kind rows seconds floor_seconds peak_kb
    [ -n "${BENCH_PAIRS_LOG:-}" ] || return 0
    awk -v d="$1" -v k="$2" -v n="$3" -v e="$4" -v f="$5" -v m="$6" \
        -v load="$(cut -d' ' -f1 /proc/loadavg)" -v when="$(date -u '+%Y-%m-%dT%H:%M')" \
        'BEGIN { printf "%s %s %d %.2f %.2f %.3f %d %s %s\n", d, k, n, e, f, e / f, m, load, when }' \
        >> "$BENCH_PAIRS_LOG"
}
