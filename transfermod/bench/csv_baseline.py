#!/usr/bin/env python3
"""The reference of transfer_bench: Python's csv module reading the benchmark's expense
file into lists of fields, and writing those lists out again; best of three each, in
processor time (the machine may be shared: time spent waiting for it does not count).

Usage: csv_baseline.py SOURCE.csv TARGET.csv
Prints "read <seconds>", "write <seconds>" and "rows <count>".
"""
import csv
import sys
import time


def best_of(runs, fn):
    best = float("inf")
    result = None
    for _ in range(runs):
        start = time.process_time()
        result = fn()
        best = min(best, time.process_time() - start)
    return best, result


def read(path):
    # The file's accents are Windows-1252, as an older export's are.
    with open(path, newline="", encoding="cp1252") as f:
        return list(csv.reader(f))


def write(path, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        csv.writer(f, quoting=csv.QUOTE_ALL, lineterminator="\r\n").writerows(rows)


def main():
    source, target = sys.argv[1], sys.argv[2]
    read_seconds, rows = best_of(3, lambda: read(source))
    write_seconds, _ = best_of(3, lambda: write(target, rows))
    print(f"read {read_seconds:.6f}")
    print(f"write {write_seconds:.6f}")
    print(f"rows {len(rows)}")


if __name__ == "__main__":
    main()
