#!/usr/bin/env python3
# Runs two commands by turns and prints the CPU time (user + system, of the
# whole process) each takes: the least of the runs, which is the figure least
# disturbed by other work on the machine, the median, and their ratio.
# Usage: side_by_side.py RUNS NAME_A "COMMAND A" [NAME_B "COMMAND B"]
import os
import resource
import shlex
import statistics
import subprocess
import sys


def cpu_seconds(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(shlex.split(command), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    runs = int(sys.argv[1])
    names, commands = sys.argv[2::2], sys.argv[3::2]
    times = {name: [] for name in names}
    for _ in range(runs):
        for name, command in zip(names, commands):
            times[name].append(cpu_seconds(command))
    print("%-28s %12s %12s" % ("", "least ms", "median ms"))
    for name in names:
        print("%-28s %12.1f %12.1f" % (name, 1000 * min(times[name]), 1000 * statistics.median(times[name])))
    if len(names) < 2:
        return
    a, b = names[0], names[1]
    print("%-28s %12.2f %12.2f" % (a + " / " + b, min(times[a]) / min(times[b]),
                                   statistics.median(times[a]) / statistics.median(times[b])))


os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
main()
