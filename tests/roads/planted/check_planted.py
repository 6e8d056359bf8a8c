#!/usr/bin/env python3
"""Plants each fault of this folder in a copy of the program and tells whether the road matrix
catches it: the matrix proves itself by the faults it finds.

Usage: check_planted.py [--tree <folder>] [--only NN[,NN...]] [--limit N] [--jobs J]

Each `NN-name.patch` opens with `# fault:` (what it breaks) and `# cases:` (the values of the
cases that reach it: `key=value[,value...]`, a value ending in `*` a prefix). The copy is the
committed source (`git archive HEAD`), made once in `build/planted/tree` (inside the repository,
so the compiler cache serves it) and built in its own `build/default`. For each patch the script
applies it, builds, runs the matrix's cases that match (up to --limit of them, spread over the
matrix, and every case of the CI sample that matches), takes the patch back out and prints
caught or missed: caught when a case fails. A case reported known is shown apart and not
counted: it fails without the patch too. The table goes to `build/planted/report.txt`.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROADS = os.path.dirname(HERE)
REPO = os.path.dirname(os.path.dirname(ROADS))
sys.path.insert(0, ROADS)

import generate  # noqa: E402
import tables  # noqa: E402

SAMPLE_EVERY = 30  # the CI sample's step (tests/roads/CMakeLists.txt)


def patches(only):
    names = sorted(n for n in os.listdir(HERE) if n.endswith(".patch"))
    return [n for n in names if not only or n[:2] in only]


def heading(path):
    """The patch's fault and the patterns of the cases that reach it."""
    fault, patterns = "", []
    with open(path) as patch:
        for line in patch:
            if line.startswith("# fault:"):
                fault = line[len("# fault:"):].strip()
            elif line.startswith("# cases:"):
                pattern = {}
                for item in line[len("# cases:"):].split():
                    key, _, values = item.partition("=")
                    pattern[key] = tuple(values.split(","))
                patterns.append(pattern)
    return fault, patterns


def chosen_cases(cases, patterns, limit):
    """The matching cases of the CI sample, and up to `limit` more spread over the matrix."""
    matching = [n for n, values in enumerate(cases, 1) if any(tables.matches(p, values) for p in patterns)]
    sample = [n for n in matching if (n - 1) % SAMPLE_EVERY == 0]
    rest = [n for n in matching if n not in sample]
    spread = rest[::max(1, len(rest) // limit)][:limit] if rest else []
    return sorted(set(sample + spread)), set(sample)


def tree_ready(tree):
    """The copy of the committed source, made once and configured with the compiler cache."""
    if not os.path.isdir(tree):
        os.makedirs(tree)
        archive = subprocess.run(["git", "-C", REPO, "archive", "HEAD"], check=True, capture_output=True).stdout
        subprocess.run(["tar", "-x", "-m", "-C", tree], input=archive, check=True)
    subprocess.run(["cmake", "--preset", "default", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache",
                    "-DCMAKE_C_COMPILER_LAUNCHER=ccache"], cwd=tree, check=True, capture_output=True)


def build(tree):
    done = subprocess.run(["cmake", "--build", "--preset", "default", "-j4", "--target", "Tarnlok"], cwd=tree,
                          capture_output=True, text=True)
    return done.returncode == 0, done.stdout[-2000:] + done.stderr[-2000:]


def share_cards(work):
    """The cards the default build's matrix made, when made by today's recipe: they take minutes
    and gigabytes to make again."""
    made = os.path.join(REPO, "build", "default", "roads", "cards")
    mine = os.path.join(work, "cards")
    if os.path.exists(os.path.join(made, "ready")) and not os.path.exists(mine):
        os.makedirs(work, exist_ok=True)
        os.symlink(made, mine)


def run_cases(tree, work, numbers, jobs):
    report = os.path.join(work, "report.txt")
    subprocess.run([sys.executable, os.path.join(ROADS, "road_matrix.py"), "--program",
                    os.path.join(tree, "build", "default", "bin", "Tarnlok"), "--work", work, "--jobs", str(jobs),
                    "--case", ",".join(map(str, numbers)), "--report", report], capture_output=True)
    verdicts = {}
    with open(report) as rows:
        for row in rows:
            fields = row.rstrip("\n").split("\t")
            if len(fields) == 4:
                verdicts[int(fields[0])] = (fields[2], fields[3])
    for number in numbers:
        shutil.rmtree(os.path.join(work, "cases", str(number)), ignore_errors=True)
    return verdicts


def plant(tree, patch, reverse=False):
    command = ["patch", "-p1", "--no-backup-if-mismatch", "-s", "-i", patch] + (["-R"] if reverse else [])
    return subprocess.run(command, cwd=tree, capture_output=True, text=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tree", default=os.path.join(REPO, "build", "planted", "tree"))
    parser.add_argument("--only", help="these patches only, by their numbers")
    parser.add_argument("--limit", type=int, default=6, help="matrix cases beyond the sample's, per patch")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    tree = os.path.abspath(args.tree)
    work = os.path.join(os.path.dirname(tree), "work")
    tree_ready(tree)
    share_cards(work)
    cases = generate.generate()
    lines = []
    for name in patches(args.only.split(",") if args.only else None):
        lines.append(check_one(tree, work, cases, name, args))
        print(lines[-1], flush=True)
    ok, log = build(tree)
    if not ok:
        print("the copy does not build once the patches are out:\n" + log)
    table = ("| planted fault | cases run (sample) | caught by the matrix | caught by the sample | time |\n"
             "|---|---|---|---|---|\n")
    with open(os.path.join(os.path.dirname(tree), "report.txt"), "w") as out:
        out.write(table + "\n".join(lines) + "\n")
    return 0


def check_one(tree, work, cases, name, args):
    path = os.path.join(HERE, name)
    fault, patterns = heading(path)
    started = time.monotonic()
    applied = plant(tree, path)
    if applied.returncode != 0:
        return f"| {name}: {fault} | - | the patch does not apply: {applied.stdout.strip()} | - | - |"
    try:
        ok, log = build(tree)
        if not ok:
            return f"| {name}: {fault} | - | the copy does not build: {log.strip()[-200:]} | - | - |"
        numbers, sample = chosen_cases(cases, patterns, args.limit)
        verdicts = run_cases(tree, work, numbers, args.jobs)
    finally:
        plant(tree, path, reverse=True)
    caught = sorted(n for n, (verdict, _) in verdicts.items() if verdict == "fail")
    known = sorted(n for n, (verdict, _) in verdicts.items() if verdict == "known")
    in_sample = [n for n in caught if n in sample]
    word = "caught" if caught else "missed"
    return (f"| {name}: {fault} | {len(numbers)} ({len(sample)}) | {word}: {len(caught)} "
            f"{caught[:8]}{' (known, not counted: ' + str(known) + ')' if known else ''} | "
            f"{'caught' if in_sample else 'missed'}: {len(in_sample)} | {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    sys.exit(main())
