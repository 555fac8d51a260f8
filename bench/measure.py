#!/usr/bin/env python3
"""Times the command-line benchmarks against their floors and prints min/median/max and the ratios.

Floor and subject runs alternate, so drift on a shared machine (other builds, the page cache) falls on both
alike. Each figure is the wall time of one process from start to exit, output sent to /dev/null.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import time
from pathlib import Path


def run_once(argv, cwd=None, env=None, stdin=None):
    start = time.perf_counter()
    with open(stdin or os.devnull, "rb") as source:
        done = subprocess.run(argv, stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=cwd,
                              env=env)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"measure: {argv[0]} failed ({done.returncode}):\n{done.stderr.decode(errors='replace')}")
    return elapsed, done.stderr.decode(errors="replace")


def peak_rss_mb(time_v_output):
    found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", time_v_output)
    if not found:
        sys.exit("measure: /usr/bin/time -v printed no peak memory:\n" + time_v_output)
    return int(found.group(1)) / 1024


class Contender:
    def __init__(self, name, argv, memory=False, cwd=None, env=None, stdin=None):
        self.name, self.argv, self.memory, self.cwd, self.env = name, argv, memory, cwd, env
        self.stdin = stdin
        self.seconds, self.peak_mb = [], []

    def run(self, record=True):
        argv = (["/usr/bin/time", "-v"] + self.argv) if self.memory else self.argv
        elapsed, stderr = run_once(argv, self.cwd, self.env, self.stdin)
        if record:
            self.seconds.append(elapsed)
            if self.memory:
                self.peak_mb.append(peak_rss_mb(stderr))


def spread(values, unit, digits):
    return (f"min {min(values):.{digits}f} {unit}  median {statistics.median(values):.{digits}f} {unit}  "
            f"max {max(values):.{digits}f} {unit}")


def compare(title, floor, subject, runs, goal_text, meets, results, warmup=1, references=()):
    """Runs floor and subject alternately; `meets(ratio, floor, subject)` says whether the goal is met.

    References are further floors run in the same rounds and only reported, to show where time goes.
    """
    print(f"\n{title}", flush=True)
    everyone = (floor, subject, *references)
    for _ in range(warmup):
        for contender in everyone:
            contender.run(record=False)
    for _ in range(runs):
        for contender in everyone:
            contender.run()
    report(title, floor, subject, runs, goal_text, meets, results, references)


def report(title, floor, subject, runs, goal_text, meets, results, references=()):
    """Prints each contender's spread and the verdict, and keeps them in `results`."""
    everyone = (floor, subject, *references)
    width = max(len(c.name) for c in everyone)
    for contender in everyone:
        line = f"  {contender.name:<{width}}  {spread(contender.seconds, 's', 3)}"
        if contender.memory:
            line += f"  | peak RSS {spread(contender.peak_mb, 'MB', 1)}"
        print(line)
    ratio = statistics.median(subject.seconds) / statistics.median(floor.seconds)
    ratio_min = min(subject.seconds) / min(floor.seconds)
    verdict = "meets" if meets(ratio, floor, subject) else "MISSES"
    print(f"  ratio of medians {ratio:.2f}x (of minimums {ratio_min:.2f}x); goal {goal_text}: {verdict}")
    for reference in references:
        print(f"  for reference: {subject.name} / {reference.name}: "
              f"{statistics.median(subject.seconds) / statistics.median(reference.seconds):.2f}x")
    results.append({
        "benchmark": title,
        "goal": goal_text,
        "meets": verdict == "meets",
        "ratio_of_medians": round(ratio, 3),
        "ratio_of_minimums": round(ratio_min, 3),
        "runs": runs,
        "contenders": [
            {"name": c.name, "argv": " ".join(c.argv[:3]) + (" ..." if len(c.argv) > 3 else ""),
             "seconds": [round(s, 4) for s in c.seconds],
             "peak_rss_mb": [round(m, 1) for m in c.peak_mb]}
            for c in everyone
        ],
    })


def files_benchmarks(args):
    vorrel = Path(args.vorrel)
    sessions = sorted(str(p) for p in (vorrel / "sessions").iterdir() if p.name.endswith(".md"))
    media_files = sum(1 for p in (vorrel / "media").rglob("*")
                      if p.is_file() and not p.name.endswith(".vorrel-media.json"))
    results = []
    runs = args.runs
    # The program works only inside its workspace root: HOME is the corpus's home folder, as for a user.
    cli_env = {**os.environ, "HOME": str(vorrel.parent.parent.parent)}

    # Each verdict is against the least work that gives the same answer: every session document read whole,
    # every metadata file read beside the walk, the pack's bytes written through the same atomic steps. The
    # loose floors (cat, find) stay as reference lines.
    compare(f"list_sessions over {len(sessions)} session documents",
            Contender("floor: plain read loop of the same files",
                      [args.pack_floor, str(vorrel), "--sessions-only"]),
            Contender("vorrel sessions PATH", [args.cli, "sessions", str(vorrel)], env=cli_env),
            runs, "<= 1.2x", lambda r, f, s: r <= 1.2, results,
            references=[Contender("cat of the same files", ["cat", *sessions])])

    compare(f"list_media over {media_files} media files",
            Contender("floor: walk reading each metadata file",
                      [args.pack_floor, str(vorrel), "--media-only", "--read-metadata"]),
            Contender("vorrel media PATH", [args.cli, "media", str(vorrel)], env=cli_env),
            runs, "<= 1.3x", lambda r, f, s: r <= 1.3, results,
            references=[Contender("find -printf of their times",
                                  ["find", str(vorrel / "media"), "-type", "f", "-printf", "%T@ %p\n"])])

    # The floor writes as many bytes as the pack has; one unrecorded pack first gives the size.
    run_once([args.cli, "pack", str(vorrel)], env=cli_env)
    pack_bytes = (vorrel / "context" / "context-pack.md").stat().st_size
    compare(f"generate_context_pack over {len(sessions)} sessions and {media_files} media ({pack_bytes} bytes)",
            Contender("floor: read sessions and metadata, walk media, write the bytes atomically",
                      [args.pack_floor, str(vorrel), "--read-metadata", "--write-bytes", str(pack_bytes)]),
            Contender("vorrel pack PATH", [args.cli, "pack", str(vorrel)], env=cli_env),
            runs, "<= 1.5x", lambda r, f, s: r <= 1.5, results,
            references=[Contender("read sessions, walk media (no metadata, no write)",
                                  [args.pack_floor, str(vorrel)])])

    # Redaction and the budget, each against the same program doing less: the first figure is the cost of the
    # secret scan (and of replacing what it finds), the second what fitting saves by writing less.
    compare("generate_context_pack with its secrets redacted (the default), against --no-redact",
            Contender("vorrel pack PATH --no-redact", [args.cli, "pack", str(vorrel), "--no-redact"], env=cli_env),
            Contender("vorrel pack PATH", [args.cli, "pack", str(vorrel)], env=cli_env),
            runs, "<= 1.15x", lambda r, f, s: r <= 1.15, results)
    compare("generate_context_pack fitted to 32,000 tokens, against the unlimited pack",
            Contender("vorrel pack PATH", [args.cli, "pack", str(vorrel)], env=cli_env),
            Contender("vorrel pack PATH --max-tokens 32000",
                      [args.cli, "pack", str(vorrel), "--max-tokens", "32000"], env=cli_env),
            runs, "<= 1.0x", lambda r, f, s: r <= 1.0, results)
    # The whole pack again, for the in-process scan benchmark that reads it next.
    run_once([args.cli, "pack", str(vorrel)], env=cli_env)

    if not args.repomix:
        return results
    out = Path(args.scratch) / "repomix-output.md"
    repomix_runs = max(2, runs // 2)

    def faster_and_leaner(ratio, pack, repomix):
        # Here the pack is the first contender: repomix must take at least 8 times as long and more memory.
        return ratio >= 8 and statistics.median(pack.peak_mb) < statistics.median(repomix.peak_mb)

    compare(f"generate_context_pack vs repomix {args.repomix_version}, packing the {len(sessions)} session "
            "documents into one markdown file",
            Contender("vorrel pack PATH", [args.cli, "pack", str(vorrel)], memory=True, env=cli_env),
            Contender("repomix --style markdown",
                      [args.repomix, "--style", "markdown", "--no-security-check", "--quiet",
                       "-o", str(out), str(vorrel / "sessions")],
                      memory=True, cwd=args.scratch),
            repomix_runs, "repomix >= 8x the pack's time, pack's peak RSS smaller", faster_and_leaner, results)
    return results


def mcp_messages(path, *messages):
    """Writes a client's side of a protocol session, one JSON-RPC message a line; the server ends with it."""
    hello = {"jsonrpc": "2.0", "id": 0, "method": "initialize",
             "params": {"protocolVersion": "2025-11-25", "capabilities": {},
                        "clientInfo": {"name": "bench", "version": "1"}}}
    lines = [hello, {"jsonrpc": "2.0", "method": "notifications/initialized"}, *messages]
    Path(path).write_text("".join(json.dumps(line) + "\n" for line in lines))
    return str(path)


def mcp_benchmarks(args):
    """The protocol server, one session a process (as an assistant starts it), against the same answer from
    the command-line program."""
    vorrel = Path(args.vorrel)
    scratch = Path(args.scratch)
    cli_env = {**os.environ, "HOME": str(vorrel.parent.parent.parent), "XDG_CACHE_HOME": str(scratch / "mcp-cache")}
    results = []
    tools_list = mcp_messages(scratch / "mcp-tools-list.jsonl", {"jsonrpc": "2.0", "id": 1, "method": "tools/list"})
    compare("initialize + tools/list round trip, against the vorrels listed by the command-line program",
            Contender("vorrel list", [args.cli, "list"], env=cli_env),
            Contender("vorrel mcp: initialize, tools/list", [args.cli, "mcp"], env=cli_env, stdin=tools_list),
            args.runs, "<= 1.5x", lambda r, f, s: r <= 1.5, results)
    if args.search_query:
        search = mcp_messages(scratch / "mcp-search.jsonl",
                              {"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                               "params": {"name": "search", "arguments": {"vorrel": str(vorrel),
                                                                           "query": args.search_query,
                                                                           "limit": 20}}})
        # Both search the same index, built here first: the figure is a warm query through each door.
        run_once([args.cli, "search", str(vorrel), args.search_query], env=cli_env)
        compare(f"search tool for \"{args.search_query}\", against vorrel search",
                Contender("vorrel search PATH QUERY --limit 20",
                          [args.cli, "search", str(vorrel), args.search_query, "--limit", "20"],
                          env=cli_env),
                Contender("vorrel mcp: initialize, search", [args.cli, "mcp"], env=cli_env, stdin=search),
                args.runs, "<= 1.5x", lambda r, f, s: r <= 1.5, results)
    return results


def large_benchmarks(args):
    """list_sessions over a large corpus, to show the cost grows linearly with the documents."""
    vorrel = Path(args.vorrel)
    count = sum(1 for p in (vorrel / "sessions").iterdir() if p.name.endswith(".md"))
    cli_env = {**os.environ, "HOME": str(vorrel.parent.parent.parent)}
    results = []
    compare(f"list_sessions over {count} session documents",
            Contender("floor: plain read loop of the same files",
                      [args.pack_floor, str(vorrel), "--sessions-only"]),
            Contender("vorrel sessions PATH", [args.cli, "sessions", str(vorrel)], env=cli_env),
            args.runs, "<= 1.2x and no worse than at 10,000", lambda r, f, s: r <= 1.2, results)
    return results


def search_benchmarks(args):
    """vorrel search: the first search building the index, the freshness check and a warm query.

    Each against its floor in the same rounds; with --baseline (this benchmark's JSON at a smaller corpus)
    the growth of each subject's time is set against the growth of the corpus.
    """
    vorrel = Path(args.vorrel)
    count = sum(1 for p in (vorrel / "sessions").iterdir() if p.name.endswith(".md"))
    media = sum(1 for p in (vorrel / "media").rglob("*") if p.is_file() and not p.name.endswith(".vorrel-media.json"))
    what = f"{count} sessions" + (f" and {media} media files" if media else "")
    cache = Path(args.scratch) / f"search-cache-{count}"
    env = {**os.environ, "HOME": str(vorrel.parent.parent.parent), "XDG_CACHE_HOME": str(cache)}
    search = [args.cli, "search", str(vorrel)]
    # Every document the index holds is read whole: the sessions, the media walked with each metadata file.
    read_all = Contender("floor: plain read of every document (sessions, media walk and metadata)",
                         [args.pack_floor, str(vorrel), "--read-metadata"])
    # Another build of the program (--before), run in the same rounds with an index of its own, shows what a
    # change did on the same machine at the same load.
    before_cache = Path(args.scratch) / f"search-cache-before-{count}"
    before_env = {**env, "XDG_CACHE_HOME": str(before_cache)}
    before = [args.before, "search", str(vorrel)] if args.before else None

    def before_too(name, argv):
        return [Contender(f"before: {name}", argv, env=before_env)] if before else []

    results = []
    compare(f"first search over {what}, the index built from nothing", read_all,
            Contender("vorrel search PATH WORD, no index", ["sh", "-c", 'rm -rf "$0" && exec "$@"', str(cache),
                                                            *search, args.word], env=env),
            args.runs, "<= 3x", lambda r, f, s: r <= 3, results,
            references=before_too("no index", ["sh", "-c", 'rm -rf "$0" && exec "$@"', str(before_cache),
                                               *(before or []), args.word]))
    # Files changed in the last two seconds before a search are read again by the next one; the corpus is
    # older than that by now, and the warm-up round settles the index.
    time.sleep(2.5)
    run_once([*search, args.word], env=env)
    if before:
        run_once([*before, args.word], env=before_env)
    compare(f"freshness check over {what}, nothing changed (a word found nowhere)",
            read_all, Contender("vorrel search PATH zqxjv", [*search, "zqxjv"], env=env),
            args.runs, "<= 0.2x", lambda r, f, s: r <= 0.2, results,
            references=before_too("zqxjv", [*(before or []), "zqxjv"]))
    compare(f"warm query '{args.word}' over {what}, index current",
            Contender(f"grep -ril {args.word} sessions/", ["grep", "-ril", args.word, str(vorrel / "sessions")]),
            Contender(f"vorrel search PATH {args.word}", [*search, args.word], env=env),
            args.runs, "<= 0.1x", lambda r, f, s: r <= 0.1, results,
            references=[Contender("floor: plain read of the sessions alone",
                                  [args.pack_floor, str(vorrel), "--sessions-only"]),
                        *before_too(args.word, [*(before or []), args.word])])
    for result in results:
        result["sessions"] = count
    if args.baseline and Path(args.baseline).exists():
        before = json.loads(Path(args.baseline).read_text())
        print(f"\ngrowth from {before[0]['sessions']} to {count} sessions (linear: the time grows as the corpus)")
        for old, new in zip(before, results):
            def subject_median(result):
                return statistics.median(result["contenders"][1]["seconds"])
            grown = subject_median(new) / subject_median(old)
            size = count / old["sessions"]
            verdict = "linear or better" if grown <= size * 1.1 else "WORSE than linear"
            print(f"  {old['benchmark'].split(' over ')[0]}: {grown:.1f}x the time for {size:.0f}x the "
                  f"sessions ({verdict}); ratio to its floor {old['ratio_of_medians']:.2f}x -> "
                  f"{new['ratio_of_medians']:.2f}x")
            new["growth"] = {"time": round(grown, 2), "size": round(size, 2)}
    return results


def search_beside_benchmarks(args):
    """vorrel search while the desktop program watches the vorrel (bench/live.mjs holds a window open on it).

    The command line asks the program whether anything changed: the freshness check and the warm query
    against the same floors as `search`, with the program's own cache and runtime folder.
    """
    vorrel = Path(args.vorrel)
    env = {**os.environ, "HOME": args.home, "XDG_RUNTIME_DIR": args.home}
    if not any(p.name.startswith("project-vorrel-witness-") for p in Path(args.home).iterdir()):
        sys.exit("measure: no desktop program answers in the runtime folder " + args.home)
    search = [args.cli, "search", str(vorrel)]
    read_all = Contender("floor: plain read of every document (sessions, media walk and metadata)",
                         [args.pack_floor, str(vorrel), "--read-metadata"])
    results = []
    compare("freshness check beside the watching desktop program, nothing changed (a word found nowhere)",
            read_all, Contender("vorrel search PATH zqxjv", [*search, "zqxjv"], env=env),
            args.runs, "<= 0.2x", lambda r, f, s: r <= 0.2, results)
    compare(f"warm query '{args.word}' beside the watching desktop program",
            Contender(f"grep -ril {args.word} sessions/", ["grep", "-ril", args.word, str(vorrel / "sessions")]),
            Contender(f"vorrel search PATH {args.word}", [*search, args.word], env=env),
            args.runs, "<= 0.1x", lambda r, f, s: r <= 0.1, results,
            references=[Contender("reference: /bin/true (starting a process)", ["/bin/true"])])
    return results


def commands_benchmarks(args):
    """The listing commands in one long-lived process, as the desktop program serves them (bench/commands_in_process.cpp)."""
    vorrel = Path(args.vorrel)
    env = {**os.environ, "HOME": str(vorrel.parent.parent.parent)}
    argv = [args.program, str(vorrel), str(args.runs)] + (["--sessions-only"] if args.sessions_only else [])
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True)
    if done.returncode != 0:
        sys.exit(f"measure: {args.program} failed ({done.returncode}):\n{done.stderr}")
    floors = {"list_sessions": "floor: plain read loop of the same files, in the same process",
              "list_media": "floor: walk reading each metadata file, in the same process"}
    goals = {"list_sessions": ("<= 1.2x", 1.2), "list_media": ("<= 1.3x", 1.3)}
    results = []
    for line in done.stdout.splitlines():
        measured = json.loads(line)
        name = measured["benchmark"]
        floor = Contender(floors[name], [args.program, "(floor)"])
        floor.seconds = measured["floor"]
        subject = Contender(f"{name} through the command table and envelope", [args.program, name])
        subject.seconds = measured["subject"]
        goal_text, goal = goals[name]
        print(f"\n{name} in one process, round after round ({vorrel.name})", flush=True)
        report(f"{name} in process ({vorrel.name})", floor, subject, args.runs, goal_text,
               lambda r, f, s, goal=goal: r <= goal, results)
    return results


def paint_report(args):
    data = json.loads(Path(args.samples).read_text())
    results = []
    print(f"\nprogram start to window painted, {len(data['floor'])} runs each (memory: PSS of the process "
          "and its web engine children, once painted)", flush=True)
    rows = [("floor: minimal Qt web view, static page", data["floor"]),
            ("project-vorrel, launcher", data["subject"])]
    width = max(len(name) for name, _ in rows)
    for name, samples in rows:
        ms = [s["ms"] / 1000 for s in samples]
        pss = [s["pss_mb"] for s in samples]
        rss = [s["rss_mb"] for s in samples]
        print(f"  {name:<{width}}  {spread(ms, 's', 3)}  | PSS {spread(pss, 'MB', 1)}"
              f"  | RSS sum median {statistics.median(rss):.1f} MB")
    floor_ms = statistics.median(s["ms"] for s in data["floor"])
    subject_ms = statistics.median(s["ms"] for s in data["subject"])
    floor_pss = statistics.median(s["pss_mb"] for s in data["floor"])
    subject_pss = statistics.median(s["pss_mb"] for s in data["subject"])
    ratio = subject_ms / floor_ms
    extra = subject_pss - floor_pss
    print(f"  time: ratio of medians {ratio:.2f}x; goal <= 1.2x: {'meets' if ratio <= 1.2 else 'MISSES'}")
    print(f"  memory: floor + {extra:.1f} MB (PSS medians); goal <= floor + 30 MB: "
          f"{'meets' if extra <= 30 else 'MISSES'}")
    results.append({"benchmark": "start to painted", "ratio_of_medians": round(ratio, 3),
                    "extra_pss_mb": round(extra, 1), "samples": data})
    return results


def workspace_report(args):
    data = json.loads(Path(args.samples).read_text())
    print(f"\nworkspace window: request to dashboard painted with both lists, {len(data['empty'])} runs each, "
          "the two vorrels alternately in one program", flush=True)
    rows = [("floor: empty vorrel", data["empty"]), ("corpus vorrel", data["corpus"]),
            ("floor: vorrel call list_sessions + list_media", data["cli"]),
            ("the same two commands over the bridge", data["bridge"])]
    width = max(len(name) for name, _ in rows)
    for name, samples in rows:
        print(f"  {name:<{width}}  {spread([ms / 1000 for ms in samples], 's', 3)}")
    opening = statistics.median(data["corpus"]) / statistics.median(data["empty"])
    listing = statistics.median(data["bridge"]) / statistics.median(data["cli"])
    print(f"  opening: ratio of medians {opening:.2f}x; goal <= 2x: {'meets' if opening <= 2 else 'MISSES'}")
    print(f"  lists over the bridge: ratio of medians {listing:.2f}x; goal <= 1.5x: "
          f"{'meets' if listing <= 1.5 else 'MISSES'}")
    return [{"benchmark": "workspace opening", "ratio_of_medians": round(opening, 3)},
            {"benchmark": "lists over the bridge", "ratio_of_medians": round(listing, 3), "samples": data}]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    sub = parser.add_subparsers(dest="what", required=True)
    files = sub.add_parser("files")
    files.add_argument("--cli", required=True)
    files.add_argument("--pack-floor", required=True)
    files.add_argument("--repomix", default="", help="leave out for no repomix comparison")
    files.add_argument("--repomix-version", default="")
    files.add_argument("--vorrel", required=True)
    files.add_argument("--scratch", required=True)
    files.add_argument("--runs", type=int, default=7)
    files.add_argument("--json", required=True)
    mcp = sub.add_parser("mcp")
    mcp.add_argument("--cli", required=True)
    mcp.add_argument("--vorrel", required=True)
    mcp.add_argument("--scratch", required=True)
    mcp.add_argument("--search-query", default="", help="leave out for no search figure")
    mcp.add_argument("--runs", type=int, default=15)
    mcp.add_argument("--json", required=True)
    large = sub.add_parser("large")
    large.add_argument("--cli", required=True)
    large.add_argument("--pack-floor", required=True)
    large.add_argument("--vorrel", required=True)
    large.add_argument("--runs", type=int, default=5)
    large.add_argument("--json", required=True)
    in_process = sub.add_parser("commands")
    in_process.add_argument("--program", required=True)
    in_process.add_argument("--vorrel", required=True)
    in_process.add_argument("--runs", type=int, default=15)
    in_process.add_argument("--sessions-only", action="store_true")
    in_process.add_argument("--json", required=True)
    def search_parser(name):
        searcher = sub.add_parser(name)
        searcher.add_argument("--cli", required=True)
        searcher.add_argument("--pack-floor", required=True)
        searcher.add_argument("--vorrel", required=True)
        searcher.add_argument("--word", default="nylon")
        searcher.add_argument("--runs", type=int, default=7)
        searcher.add_argument("--json", required=True)
        return searcher
    searching = search_parser("search")
    searching.add_argument("--scratch", required=True)
    searching.add_argument("--baseline", default="", help="this benchmark's JSON at a smaller corpus")
    searching.add_argument("--before", default="", help="another build of vorrel, run in the same rounds")
    beside = search_parser("search-beside")
    beside.add_argument("--home", required=True)
    paint = sub.add_parser("paint")
    paint.add_argument("--samples", required=True)
    paint.add_argument("--json", required=True)
    workspace = sub.add_parser("workspace")
    workspace.add_argument("--samples", required=True)
    workspace.add_argument("--json", required=True)
    args = parser.parse_args()
    report = {"files": files_benchmarks, "mcp": mcp_benchmarks, "large": large_benchmarks,
              "commands": commands_benchmarks, "search": search_benchmarks, "search-beside": search_beside_benchmarks,
              "paint": paint_report, "workspace": workspace_report}[args.what]
    results = report(args)
    Path(args.json).write_text(json.dumps(results, indent=2) + "\n")


if __name__ == "__main__":
    main()
