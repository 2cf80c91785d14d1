"""One whole run of the program, timed, for the timing scripts of this folder."""
import os
import subprocess
import sys
import time


def timed_run(words, work, expected_status=0, expect=None):
    """Wall time and processor time (user and system) in seconds, and peak resident memory in
    KiB, of one run of `words` in the folder `work`. /usr/bin/time, a small program, starts it,
    so that the peak is the program's own and not the Python interpreter's. The run must end
    with `expected_status`, and with `expect` its output must hold that text; otherwise the
    script ends with a message."""
    report = os.path.join(work, "usage.txt")
    started = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", report] + words,
                          stdout=subprocess.PIPE if expect else subprocess.DEVNULL,
                          stdin=subprocess.DEVNULL, cwd=work)
    seconds = time.perf_counter() - started
    if done.returncode != expected_status:
        sys.exit(f"{' '.join(words)} ended with status {done.returncode}, not {expected_status}")
    if expect and expect not in done.stdout.decode("utf-8", "replace"):
        sys.exit(f"{' '.join(words)} did not show {expect!r}:\n{done.stdout.decode()}")
    with open(report) as usage:
        user, system, peak = usage.read().split()[-3:]
    return seconds, float(user) + float(system), int(peak)
