# What the measuring scripts (scripts/measure.sh, scripts/measure_wayland.sh)
# share: reading the frame watch's log, a process's CPU time, a median.
#
#   log=FILE; . scripts/lib/measure_lib.sh
#
# log names the file bench/measure/frame_watch.cpp writes.

# watch_says WHAT: the watch has logged WHAT; watch_value WHAT: its first value.
watch_says() { grep -q "^$1\( \|$\)" "$log"; }
watch_value() { awk -v what="$1" '$1 == what {print $2; exit}' "$log"; }

# cpu_ns PID: nanoseconds the process has run on a CPU.
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
