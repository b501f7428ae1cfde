# Draws docs/performance.png from the data calvix-bench-report writes.
# gnuplot -e "datadir='DIR'; output='FILE'" bench/performance.gp
if (!exists("datadir")) datadir = "."
if (!exists("output")) output = "performance.png"

set encoding utf8
set terminal pngcairo size 1400,560 font "sans,11"
set output output
set multiplot layout 1,2

# Left: reader time per item against the number of items, with the every-text loop dashed.
set title "Reading: time per item (solid: reader, dashed: every-text loop)"
set logscale x
set xrange [700:140000]
set xtics ("1,000" 1000, "10,000" 10000, "100,000" 100000)
set logscale y
set ylabel "µs per item"
set xlabel "items in the reply"
set key bottom left
set grid
scaling = datadir."/scaling.dat"
plot for [i=0:3] scaling index i using 1:2 with linespoints linewidth 2 linecolor i+1 pointtype 7 \
         title word("Content Person Comment Category", i+1), \
     for [i=0:3] scaling index i using 1:3 with lines dashtype 2 linecolor i+1 notitle

# Right: each ratio against its goal.
unset logscale
unset xrange
set title "Ratios against their references (bars) and goals (marks)"
set ylabel "ratio"
set xlabel ""
set style fill solid 0.6 border -1
set boxwidth 0.6
set yrange [0:*]
set xtics rotate by -25 nomirror
set key top right
ratios = datadir."/ratios.dat"
plot ratios using 0:2:xtic(1) with boxes linecolor rgb "#4477aa" title "measured (worst size for reading)", \
     ratios using 0:($3 > 0 ? $3 : 1/0) with points pointtype 9 pointsize 2.5 linecolor rgb "#cc3311" title "goal", \
     1 with lines dashtype 3 linecolor rgb "#555555" title "equal to the reference"

unset multiplot
