# The figures' helpers of run.sh and first_pixel.sh, sourced by both: a field
# of screen_probe's RESULT lines, samples by name, their medians and ratios.

# The value of the first key=value field of that key, from stdin.
field() { awk -v k="$1" '!done { for (i = 1; i <= NF; i++) if (index($i, k "=") == 1) {
  print substr($i, length(k) + 2); done = 1; break } }'; }
median() { tr ' ' '\n' | { grep -E '^-?[0-9.]+$' || true; } | sort -g | awk '{v[NR]=$1} END {
  if (NR == 0) { print "n/a"; exit }
  if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "%.4g\n", m }'; }

declare -A samples
add() { samples[$1]="${samples[$1]:-} $2"; }
med() { echo "${samples[$1]:-}" | median; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2fx", a / b; else print "n/a" }'; }
