#!/usr/bin/env python3
"""The benchmarks of corvelmanta; `bench/run` is the command (see README.md).

Six parts, each printing its tables:

expand   expand_crate time (rustc -Z time-passes, nightly) of generated
         consumers with N async fns, for the real macro and three baselines
         (identity, copy, syn-roundtrip), each macro built in the dev and the
         release profile; overheads over identity and the ratios of the real
         macro's overhead to the baselines'.
build    wall time of `cargo build --lib` (stable), the real crate against the
         syn-roundtrip baseline, dev and release, -j2 and all cores: from an
         empty target directory, and the marginal build as a dependency
         (after `cargo clean -p` of the macro crate alone, syn and its kind
         already built, CARGO_INCREMENTAL=0), what adding the crate costs a
         project that builds syn anyway.
compile  the CPU time and instructions of compiling the C++ engine as one
         translation unit with the flags build.rs passes.
engine   the Google Benchmark of the C++ engine alone (bench/engine_bench.cpp)
         on the generator's items: lex, the steps of one invocation, the whole
         invocation, the extern "C" call.
profile  where the real macro's time goes inside rustc: a copy of the crate
         whose entry times its own steps, the cost of a thread per call, and
         the engine's hot spots (perf).
stack    the stack a level of nesting costs each phase of the engine (parse,
         print, visit, free), shape by shape (bench/stack_report.cpp), with
         the flags build.rs compiles the engine with; not in the default set.

With --before-rev REV, the real crate of that commit is a contender too
(`corvelmanta-before`), in every part, and a summary of the figures before
and after closes the report.

Runs are interleaved (A B C D A B C D ...) so that a change of load on the
machine spreads over every contender; each table gives median, min and max.
"""

import argparse
import datetime
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)
WORK = os.path.join(BENCH, "work")
TARGET = os.path.join(BENCH, "target")

BASELINES = ["identity", "copy", "syn-roundtrip"]
REAL = "corvelmanta"
BEFORE = "corvelmanta-before"
# The real crates under test and their directories: REAL, and BEFORE with
# --before-rev. Set by main.
REALS = {}
# On nightly, the build script of Debian's proc-macro2 (1.0.47) turns on
# unstable proc_macro features that today's nightly no longer has; an empty
# allow-list tells it that none are available, so it uses the stable
# interface, as it does on the stable toolchain. The other macros get the
# same flags so that every macro is built alike.
NIGHTLY_RUSTFLAGS = "-Zallow-features="
TIME_LINE = re.compile(r"^time:\s+([0-9.]+);.*\s(\S+)$")


def log(message):
    print(message, file=sys.stderr, flush=True)


def fail(message):
    log("bench: error: " + message)
    sys.exit(1)


def clean_env(extra=None):
    env = dict(os.environ)
    for var in ("RUSTFLAGS", "CARGO_ENCODED_RUSTFLAGS", "RUSTC_WRAPPER", "RUSTC",
                "CARGO_TARGET_DIR", "CARGO_BUILD_TARGET_DIR", "CARGO_INCREMENTAL"):
        env.pop(var, None)
    if extra:
        env.update(extra)
    return env


def run(cmd, cwd=BENCH, env=None, check=True):
    proc = subprocess.run(cmd, cwd=cwd, env=env or clean_env(), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if check and proc.returncode != 0:
        log(proc.stdout[-6000:])
        fail("command failed (exit %d): %s" % (proc.returncode, " ".join(cmd)))
    return proc


def rustup_which(tool, toolchain):
    out = run(["rustup", "which", "--toolchain", toolchain, tool]).stdout.strip()
    return out.splitlines()[-1]


def toolchain_version(toolchain):
    return run([rustup_which("rustc", toolchain), "--version"]).stdout.strip()


def stats(values):
    return statistics.median(values), min(values), max(values)


def fmt_ms(seconds):
    return "%.0f" % (seconds * 1000)


def fmt_s(seconds):
    return "%.2f" % seconds


def table(headers, rows):
    widths = [max(len(str(x)) for x in col) for col in zip(headers, *rows)]
    line = lambda cells: "  ".join(str(c).rjust(w) if i else str(c).ljust(w)
                                   for i, (c, w) in enumerate(zip(cells, widths)))
    return "\n".join([line(headers), line(["-" * w for w in widths])] + [line(r) for r in rows])


def load_average():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "?"


# ---------------------------------------------------------------- the macros


def macro_manifest(name, real_dir=None):
    if name in REALS:
        return os.path.join(REALS[name], "Cargo.toml")
    return os.path.join(BENCH, "macros", name, "Cargo.toml")


def build_macro(name, profile, real_dir):
    """Builds one macro under test with nightly; returns its library."""
    target = os.path.join(TARGET, "nightly", name)
    cmd = ["cargo", "+nightly", "build", "--offline", "--manifest-path",
           macro_manifest(name, real_dir), "--target-dir", target]
    if profile == "release":
        cmd.append("--release")
    env = clean_env({"RUSTFLAGS": NIGHTLY_RUSTFLAGS})
    proc = run(cmd, env=env, check=False)
    if proc.returncode != 0:
        return None, proc.stdout.strip().splitlines()[-12:]
    library = os.path.join(target, "debug" if profile == "dev" else "release",
                           "libcorvelmanta.so")
    if not os.path.exists(library):
        return None, ["no %s after the build" % library]
    return library, None


def cxx_flags_of_build_rs(name=REAL, targets=None):
    """The C++ flags build.rs passes, read from the compile command it keeps:
    the newest such command in the target directory, which may also hold the
    builds of other revisions (a `--before-rev` of an earlier run)."""
    commands = []
    for profile_dir in ("release", "debug"):
        base = os.path.join(targets or os.path.join(TARGET, "nightly", name), profile_dir, "build")
        if not os.path.isdir(base):
            continue
        for entry in os.listdir(base):
            command = os.path.join(base, entry, "out", "engine", "command")
            if os.path.exists(command):
                commands.append((os.path.getmtime(command), command))
    if not commands:
        return "unknown"
    with open(max(commands)[1]) as f:
        words = f.read().split("\n")
    return " ".join(w for w in words[1:] if w.startswith("-") and not w.startswith("-I"))


# ----------------------------------------------------------- expansion part


def generate(n):
    out = os.path.join(WORK, "consumer-%d" % n)
    run([sys.executable, os.path.join(BENCH, "gen_consumer.py"), str(n), out])
    return out


def compile_consumer(rustc, library, consumer, tag, analysis=True):
    """Compiles the consumer to metadata with -Z time-passes. Returns the
    pass times, the error lines and the exit status."""
    out_dir = os.path.join(WORK, "out")
    os.makedirs(out_dir, exist_ok=True)
    cmd = [rustc, "--edition", "2021", "--crate-name", "consumer", "--crate-type", "lib",
           "--emit=metadata", "-Z", "time-passes", "--extern", "corvelmanta=" + library,
           "-o", os.path.join(out_dir, tag + ".rmeta"), os.path.join(consumer, "src", "lib.rs")]
    if not analysis:
        cmd[-1:-1] = ["-Z", "no-analysis"]
    proc = run(cmd, check=False)
    passes = {}
    errors = []
    for line in proc.stdout.splitlines():
        m = TIME_LINE.match(line)
        if m:
            passes.setdefault(m.group(2), float(m.group(1)))
        elif line.startswith("error"):
            errors.append(line)
    return passes, errors, proc.returncode


def expanded_text(rustc, library, consumer):
    proc = run([rustc, "--edition", "2021", "--crate-type", "lib", "-Zunpretty=expanded",
                "--extern", "corvelmanta=" + library, os.path.join(consumer, "src", "lib.rs")],
               check=False)
    return proc.returncode, proc.stdout


def part_expand(args, real_dir, report):
    rustc = rustup_which("rustc", "nightly")
    report.append("## Expansion: expand_crate of rustc -Z time-passes (%s)" % toolchain_version("nightly"))
    macros = BASELINES + list(REALS)
    libraries = {}
    broken = {}
    for profile in args.profiles:
        for name in macros:
            log("building %s (%s, nightly)" % (name, profile))
            library, error = build_macro(name, profile, real_dir)
            if library:
                libraries[(name, profile)] = library
            else:
                broken[(name, profile)] = "does not build: " + " | ".join(error)
    for key in [(b, p) for b in BASELINES for p in args.profiles]:
        if key in broken:
            fail("baseline %s (%s) %s" % (key[0], key[1], broken[key]))

    consumers = {n: generate(n) for n in args.sizes}
    sizes = {}
    for n, consumer in consumers.items():
        with open(os.path.join(consumer, "meta.json")) as f:
            meta = json.load(f)
        sizes[n] = (meta["async_fns"], meta["bytes"], meta["invocations"])

    # Self-check: the consumer type-checks with the identity macro, and with
    # every other macro (a macro whose consumer fails is reported, not timed).
    contenders = [(name, profile) for profile in args.profiles for name in macros
                  if (name, profile) in libraries]
    for n, consumer in consumers.items():
        for name, profile in contenders:
            if (name, profile) in broken:
                continue
            log("checking the consumer N=%d with %s (%s)" % (n, name, profile))
            _, errors, status = compile_consumer(rustc, libraries[(name, profile)], consumer,
                                                 "check-%s-%s-%d" % (name, profile, n))
            if status != 0:
                message = errors[0] if errors else "exit status %d" % status
                if name == "identity":
                    fail("the generated consumer N=%d does not compile with the identity macro: %s"
                         % (n, message))
                broken[(name, profile)] = "consumer N=%d fails: %s" % (n, message)
    for profile in args.profiles:
        for real in REALS:
            key = (real, profile)
            if key in libraries and key not in broken:
                status, text = expanded_text(rustc, libraries[key], consumers[min(args.sizes)])
                if "::core::pin::Pin<Box<dyn ::core::future::Future" not in text:
                    broken[key] = "expands without rewriting (no boxed future in its output)"
    contenders = [c for c in contenders if c not in broken]

    samples = {(c, n): [] for c in contenders for n in args.sizes}
    for n in args.sizes:
        for rep in range(args.runs):
            log("expansion N=%d, round %d of %d (load %s)" % (n, rep + 1, args.runs, load_average()))
            for name, profile in contenders:
                passes, errors, status = compile_consumer(
                    rustc, libraries[(name, profile)], consumers[n],
                    "%s-%s-%d" % (name, profile, n), analysis=not args.no_analysis)
                if status != 0 or "expand_crate" not in passes:
                    fail("%s (%s) failed on N=%d: %s" % (name, profile, n, errors[:3]))
                samples[((name, profile), n)].append(passes["expand_crate"])

    report.append("")
    for real in REALS:
        report.append("C++ flags of %s's build.rs: %s (the same in both profiles; the profile sets"
                      " the Rust adapter's optimisation)" % (real, cxx_flags_of_build_rs(real)))
    report.append("runs per figure: %d, interleaved; %s" % (
        args.runs, "timed with -Z no-analysis" if args.no_analysis else "full --emit=metadata"))
    for key, why in sorted(broken.items()):
        report.append("NOT MEASURED: %s (%s): %s" % (key[0], key[1], why))
    results = {}
    for n in args.sizes:
        asyncs, size, invocations = sizes[n]
        report.append("")
        report.append("N = %d: %d async fns, %d invocations, %d KB" % (n, asyncs, invocations, size // 1024))
        rows = []
        for profile in args.profiles:
            base = samples.get((("identity", profile), n))
            base_median = statistics.median(base) if base else None
            overheads = {}
            for name in macros:
                values = samples.get(((name, profile), n))
                if not values:
                    rows.append([name, profile, "-", "-", "-", "-", "-", "-"])
                    continue
                med, lo, hi = stats(values)
                over = med - base_median
                overheads[name] = over
                rows.append([name, profile, fmt_ms(med), fmt_ms(lo), fmt_ms(hi), fmt_ms(over), "", ""])
                results["%s/%s/%d" % (name, profile, n)] = values
            for row in rows:
                if row[0] in REALS and row[0] in overheads and row[1] == profile:
                    if overheads.get("copy", 0) > 0:
                        row[6] = "%.2f" % (overheads[row[0]] / overheads["copy"])
                    if overheads.get("syn-roundtrip", 0) > 0:
                        row[7] = "%.2f" % (overheads[row[0]] / overheads["syn-roundtrip"])
        report.append(table(["macro", "profile", "median ms", "min", "max", "overhead ms",
                             "real/copy", "real/syn"], rows))
    report.append("")
    report.append("overhead = median expand_crate minus identity's (same profile); target at"
                  " N = 1000, dev: real/syn <= 0.35")
    return {"expand": results, "sizes": {str(n): sizes[n] for n in sizes}}


# ----------------------------------------------------------- cold builds


# How a crate is built: as the root package, as `cargo build` in its own
# directory does (incremental in the dev profile: cargo compiles local
# packages incrementally); as a dependency from a registry or git, which
# cargo never compiles incrementally, from an empty target directory: what a
# user's cold build of the whole stack pays; and `marginal`, as a dependency
# again but with everything else already built (for the syn-based crate,
# syn, quote and proc-macro2): `cargo clean -p` of the macro crate alone,
# then the build. Most projects that use async build syn anyway, through
# other macros, so the marginal build is what adding the crate costs them.
# In the release profile the first two are the same (no incremental).
BUILD_MODES = [("root", {}), ("dependency", {"CARGO_INCREMENTAL": "0"}),
               ("marginal", {"CARGO_INCREMENTAL": "0"})]


def build_modes(profile):
    return BUILD_MODES if profile == "dev" else BUILD_MODES[1:]


def cold_build_command(manifest, target, profile, jobs):
    # The library alone, as a user's build compiles a dependency: the
    # package's binary (corvelmanta-expand) is not part of that.
    cmd = ["cargo", "+stable", "build", "--lib", "--offline", "-j", str(jobs),
           "--manifest-path", manifest, "--target-dir", target]
    if profile == "release":
        cmd.append("--release")
    return cmd


def part_build(args, real_dir, report):
    cargo_version = run(["cargo", "+stable", "--version"]).stdout.strip()
    report.append("## Cold build: cargo build --lib (%s)" % cargo_version)
    crates = [(name, macro_manifest(name)) for name in REALS]
    crates.append(("syn-roundtrip", macro_manifest("syn-roundtrip")))
    configs = [(crate, manifest, profile, mode, jobs)
               for profile in args.profiles
               for mode, _ in build_modes(profile)
               for jobs in (2, args.all_jobs)
               for crate, manifest in crates]
    samples = {(c[0],) + c[2:]: [] for c in configs}
    for rep in range(args.build_runs):
        for crate, manifest, profile, mode, jobs in configs:
            log("cold build %s (%s, %s, -j%d), round %d of %d (load %s)"
                % (crate, profile, mode, jobs, rep + 1, args.build_runs, load_average()))
            key = (crate, profile, mode, jobs)
            env = clean_env(dict(build_modes(profile))[mode])
            cmd = cold_build_command(manifest, None, profile, jobs)
            if mode == "marginal":
                # The dependencies stay built from round to round in a target
                # directory of their own; only the macro crate goes.
                target = os.path.join(TARGET, "marginal", crate)
                cmd[cmd.index("--target-dir") + 1] = target
                run(cmd, env=env, check=False)
                clean = ["cargo", "+stable", "clean", "--offline", "-p", "corvelmanta",
                         "--manifest-path", manifest, "--target-dir", target]
                if profile == "release":
                    clean.append("--release")
                run(clean, env=env, check=False)
            else:
                target = os.path.join(TARGET, "cold", crate)
                shutil.rmtree(target, ignore_errors=True)
                cmd[cmd.index("--target-dir") + 1] = target
            start = time.perf_counter()
            proc = run(cmd, env=env, check=False)
            elapsed = time.perf_counter() - start
            if proc.returncode != 0:
                report.append("NOT MEASURED: %s (%s, %s, -j%d) does not build: %s"
                              % (crate, profile, mode, jobs,
                                 " | ".join(proc.stdout.splitlines()[-5:])))
                samples[key] = None
                continue
            if samples[key] is not None:
                samples[key].append(elapsed)
    report.append("runs per figure: %d, interleaved; all cores = -j%d" % (args.build_runs, args.all_jobs))
    report.append("built as: root = the package's own directory (dev: incremental); dependency ="
                  " as a user's build compiles it (CARGO_INCREMENTAL=0, as for a registry or git"
                  " dependency), from an empty target directory; marginal = the same after `cargo"
                  " clean -p` of the macro crate alone, its dependencies (syn, quote, proc-macro2)"
                  " already built")
    rows = []
    results = {}
    for profile in args.profiles:
        for mode, _ in build_modes(profile):
            for jobs in (2, args.all_jobs):
                syn = samples.get(("syn-roundtrip", profile, mode, jobs))
                for crate, _ in crates:
                    values = samples.get((crate, profile, mode, jobs))
                    if not values:
                        rows.append([crate, profile, mode, "-j%d" % jobs, "-", "-", "-", "-"])
                        continue
                    med, lo, hi = stats(values)
                    ratio = ("%.2f" % (med / statistics.median(syn))
                             if syn and crate in REALS else "")
                    rows.append([crate, profile, mode, "-j%d" % jobs, fmt_s(med), fmt_s(lo),
                                 fmt_s(hi), ratio])
                    results["%s/%s/%s/j%d" % (crate, profile, mode, jobs)] = values
    report.append(table(["crate", "profile", "built as", "jobs", "median s", "min", "max",
                         "real/syn"], rows))
    report.append("targets: the marginal dev build at most 2.5 s at -j2 and 1.5 s on all cores")
    return {"build": results}


# ----------------------------------------------------------- one unit


def engine_unit_sources(real_dir):
    """The engine's sources as build.rs finds them: every .cpp under src/ but
    the unit tests, src/testing/ and src/token/text/, sorted."""
    src = os.path.join(real_dir, "src")
    out = []
    for dirpath, dirnames, filenames in os.walk(src):
        if os.path.join(src, "testing") == dirpath:
            dirnames[:] = []
            continue
        if dirpath == os.path.join(src, "token", "text"):
            continue
        for name in filenames:
            if name.endswith(".cpp") and not name.endswith("_test.cpp"):
                out.append(os.path.join(dirpath, name))
    return sorted(out)


def build_rs_flags(name):
    """The flags build.rs passes for the real crate `name`, from the command
    it keeps, after a build of the crate's library (nothing to do when it is
    up to date; `name` may stand for another revision than last time)."""
    targets = os.path.join(TARGET, "flags", name)
    run(cold_build_command(macro_manifest(name), targets, "dev", 2), env=clean_env())
    return cxx_flags_of_build_rs(name, targets)


def part_compile(args, real_dir, report):
    compiler = shutil.which("c++") or "c++"
    version = run([compiler, "--version"]).stdout.splitlines()[0]
    report.append("## Compiling the engine as one translation unit (%s)" % version)
    perf = shutil.which("perf")
    rows = []
    results = {}
    units = {}
    for name, directory in REALS.items():
        flags = build_rs_flags(name).split()
        unit = os.path.join(WORK, "unit-%s.cpp" % name)
        with open(unit, "w") as f:
            for source in engine_unit_sources(directory):
                f.write('#include "%s"\n' % source)
        units[name] = (unit, flags, directory)
    samples = {name: [] for name in units}
    instructions = {}
    for rep in range(args.build_runs):
        for name, (unit, flags, directory) in units.items():
            log("compiling %s's engine as one unit, round %d of %d (load %s)"
                % (name, rep + 1, args.build_runs, load_average()))
            cmd = [compiler] + flags + ["-I" + directory, "-c", unit, "-o", unit + ".o"]
            if perf and name not in instructions:
                stat = os.path.join(WORK, "unit-%s.stat" % name)
                run(["perf", "stat", "-x,", "-e", "instructions:u", "-o", stat] + cmd)
                with open(stat) as f:
                    for line in f:
                        if "instructions" in line:
                            instructions[name] = float(line.split(",")[0])
            child = subprocess.Popen(cmd, cwd=BENCH, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
            _, status, usage = os.wait4(child.pid, 0)
            child.stderr.close()
            if status != 0:
                fail("%s's engine does not compile as one unit" % name)
            samples[name].append(usage.ru_utime + usage.ru_stime)
    for name, (unit, flags, _) in units.items():
        med, lo, hi = stats(samples[name])
        ins = instructions.get(name)
        rows.append([name, " ".join(flags), "%.2f" % med, "%.2f" % lo, "%.2f" % hi,
                     "%.1f" % (ins / 1e9) if ins else "-"])
        results[name] = {"cpu": samples[name], "instructions": ins}
    report.append("")
    report.append(table(["crate", "flags", "CPU s (user + sys), median", "min", "max",
                         "G instructions"], rows))
    report.append("every engine source in one unit, as build.rs compiles them with one job;"
                  " target: at most 3 s")
    return {"compile": results}


# ----------------------------------------------------------- engine alone


def count_items(path):
    with open(path) as f:
        return f.read().count("\n//~ item\n") + 1


def build_engine_bench(args, name):
    """The engine benchmark of the real crate `name`, compiled with the flags
    its build.rs passes (and -g, for profilers)."""
    real_dir = REALS[name]
    build = os.path.join(TARGET, "engine-" + name)
    # A build directory belongs to one source tree (CMake refuses another):
    # a snapshot of another commit than the last run's starts afresh.
    cache = os.path.join(build, "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache) as f:
            made_from = [line.split("=", 1)[1].strip() for line in f
                         if line.startswith("CMAKE_HOME_DIRECTORY:")]
        if made_from and os.path.realpath(made_from[0]) != os.path.realpath(real_dir):
            shutil.rmtree(build)
    if os.path.realpath(real_dir) != os.path.realpath(ROOT):
        # A snapshot of another commit is benchmarked with today's harness.
        os.makedirs(os.path.join(real_dir, "bench"), exist_ok=True)
        for name_ in ("CMakeLists.txt", "engine_bench.cpp", "stack_report.cpp"):
            shutil.copy(os.path.join(BENCH, name_), os.path.join(real_dir, "bench", name_))
    run(["cmake", "-S", real_dir, "-B", build, "-DCM_BUILD_BENCH=ON", "-DCM_BUILD_TESTS=OFF",
         "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=%s -g" % build_rs_flags(name)])
    run(["cmake", "--build", build, "--target", "cm_engine_bench", "--parallel",
         str(args.all_jobs)])
    return os.path.join(build, "bench", "cm_engine_bench")


def rounds_instructions(binary, items, which):
    """User instructions of one round of `which` (whole or boundary) over
    every item, from the benchmark's rounds mode; None without perf."""
    if shutil.which("perf") is None:
        return None
    counts = []
    for rounds in (0, 10):
        stat = os.path.join(WORK, "rounds.stat")
        proc = run(["perf", "stat", "-x,", "-e", "instructions:u", "-o", stat, binary, items,
                    "rounds", str(rounds), which], check=False)
        if proc.returncode != 0:
            return None
        with open(stat) as f:
            counts.extend(float(line.split(",")[0]) for line in f if "instructions" in line)
    return (counts[1] - counts[0]) / 10 if len(counts) == 2 else None


def part_engine(args, real_dir, report):
    report.append("## Engine alone: Google Benchmark (bench/engine_bench.cpp), with the flags"
                  " each crate's build.rs passes")
    n = max(args.sizes)
    items = os.path.join(generate(n), "items.rs")
    items_count = count_items(items)
    results = {}
    for name in REALS:
        binary = build_engine_bench(args, name)
        out_json = os.path.join(WORK, "engine-%s.json" % name)
        proc = run([binary, items, "--benchmark_repetitions=%d" % args.engine_runs,
                    "--benchmark_enable_random_interleaving=true",
                    "--benchmark_report_aggregates_only=true",
                    "--benchmark_out=" + out_json, "--benchmark_out_format=json"])
        console = os.path.join(WORK, "engine-%s.txt" % name)
        with open(console, "w") as f:
            f.write(proc.stdout)
        with open(out_json) as f:
            data = json.load(f)
        medians = {}
        for bench in data["benchmarks"]:
            if bench.get("aggregate_name") != "median":
                continue
            bench_name = bench["run_name"].split("/")[0]
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench["time_unit"]]
            medians[bench_name] = bench["real_time"] * scale
            if bench_name == "Stages":
                for stage in ("parse", "expand", "groups", "print", "free"):
                    if stage + "_ms" in bench:
                        medians["  " + stage] = bench[stage + "_ms"]
        counted = {which: rounds_instructions(binary, items, which)
                   for which in ("whole", "boundary")}
        whole = medians.get("Whole")
        rows = []
        for bench_name, ms in medians.items():
            share = "%.0f%%" % (100 * ms / whole) if whole else ""
            ins = counted.get(bench_name.lower())
            rows.append([bench_name, "%.2f" % ms, "%.1f" % (1000 * ms / items_count), share,
                         "%.0f" % (ins / 1e6) if ins else ""])
        report.append("")
        report.append("%s (%s); items: %s (N = %d, %d items); Google Benchmark's output: %s" % (
            name, build_rs_flags(name), os.path.relpath(items, BENCH), n, items_count,
            os.path.relpath(console, BENCH)))
        report.append(table(["benchmark (median of %d)" % args.engine_runs, "ms, all items",
                             "us per item", "of Whole", "M instructions"], rows))
        results[name] = {"medians": medians, "instructions": counted}
    report.append("Stages is the sum of the steps below it, timed within one run; Whole is"
                  " expand_invocation; Boundary minus Whole is the wire codec; instructions are"
                  " perf stat's count of one round over every item (`cm_engine_bench ITEMS rounds"
                  " N whole|boundary`), which the machine's load does not move")
    return {"engine": results}


# ----------------------------------------------------------- profile

# The body that replaces the entry's in the timed copy of the adapter. It
# calls what the entry calls, in the same order, and appends one line per
# invocation to $CM_BENCH_TIMING: nanoseconds of flattening the two input
# streams, of the engine call, of rebuilding the output, of dropping what
# is left, then the records in, the records out, and how many of those hand
# an input tree back unchanged.
TIMED_ENTRY = """
    let t0 = std::time::Instant::now();
    let mut inputs = InputTrees::default();
    let args = inputs.flatten(args);
    let item = inputs.flatten(item);
    let records_in = args.tokens.len() + item.tokens.len();
    let t1 = std::time::Instant::now();
    let output = match run_engine(&args, &item) {
        Ok(output) => output,
        Err(message) => panic!("{}", message),
    };
    let t2 = std::time::Instant::now();
    drop((args, item));
    let records_out = output.tokens().len();
    let handed_back = output
        .tokens()
        .iter()
        .filter(|t| t.kind == wire::TOK_INPUT_TREE)
        .count();
    let result = inputs.rebuild(&output);
    let t3 = std::time::Instant::now();
    drop(output);
    drop(inputs);
    let t4 = std::time::Instant::now();
    bench_timing::record(&[t1 - t0, t2 - t1, t3 - t2, t4 - t3], &[records_in, records_out, handed_back]);
    result
}

mod bench_timing {
    use std::io::Write;
    use std::sync::Mutex;

    static FILE: Mutex<Option<std::fs::File>> = Mutex::new(None);

    pub fn record(times: &[std::time::Duration], counts: &[usize]) {
        let path = match std::env::var_os("CM_BENCH_TIMING") {
            Some(path) => path,
            None => return,
        };
        let mut file = FILE.lock().unwrap_or_else(|e| e.into_inner());
        if file.is_none() {
            *file = std::fs::OpenOptions::new().create(true).append(true).open(path).ok();
        }
        if let Some(f) = file.as_mut() {
            let mut line = String::new();
            for t in times {
                line.push_str(&format!("{} ", t.as_nanos()));
            }
            for c in counts {
                line.push_str(&format!("{} ", c));
            }
            let _ = writeln!(f, "{}", line.trim_end());
        }
    }
}
"""

ENTRY_SIGNATURE = "pub fn corvelmanta(args: TokenStream, item: TokenStream) -> TokenStream {"


def timed_adapter(real_dir):
    """A copy of the real crate whose entry times its own steps, or None and
    the reason when this revision's entry has another shape."""
    copy = os.path.join(WORK, "timed-" + os.path.basename(real_dir))
    shutil.rmtree(copy, ignore_errors=True)
    # The whole package, whatever its manifest names, without build outputs.
    shutil.copytree(real_dir, copy, ignore=shutil.ignore_patterns(
        "target", "build", "build-*", ".git", "work"))
    lib = os.path.join(copy, "src", "entry", "lib.rs")
    with open(lib) as f:
        text = f.read()
    at = text.find(ENTRY_SIGNATURE)
    end = text.find("\n}\n", at)
    if at < 0 or end < 0:
        return None, "the entry `%s` is not in src/entry/lib.rs" % ENTRY_SIGNATURE
    text = text[:at + len(ENTRY_SIGNATURE)] + TIMED_ENTRY + text[end + 3:]
    with open(lib, "w") as f:
        f.write(text)
    return copy, None


def part_profile(args, real_dir, report):
    rustc = rustup_which("rustc", "nightly")
    n = max(args.sizes)
    consumer = generate(n)
    report.append("## Profile of the real macro inside rustc (N = %d, %d runs, medians)"
                  % (n, args.profile_runs))
    copy, why = timed_adapter(real_dir)
    if copy is None:
        report.append("NOT MEASURED: " + why)
        return {}
    contenders = []
    for profile in args.profiles:
        for name in ("identity", "copy", "copy-thread", "timed"):
            manifest_dir = copy if name == "timed" else os.path.join(BENCH, "macros", name)
            target = os.path.join(TARGET, "nightly", name if name != "timed" else "timed")
            cmd = ["cargo", "+nightly", "build", "--offline", "--manifest-path",
                   os.path.join(manifest_dir, "Cargo.toml"), "--target-dir", target]
            if profile == "release":
                cmd.append("--release")
            log("building %s (%s, nightly)" % (name, profile))
            proc = run(cmd, env=clean_env({"RUSTFLAGS": NIGHTLY_RUSTFLAGS}), check=False)
            if proc.returncode != 0:
                report.append("NOT MEASURED: %s (%s) does not build: %s" % (
                    name, profile, " | ".join(proc.stdout.splitlines()[-6:])))
                return {}
            library = os.path.join(target, "debug" if profile == "dev" else "release",
                                   "libcorvelmanta.so")
            # Each profile's library is kept apart: the next build overwrites it.
            kept = os.path.join(WORK, "profile-libs", "%s-%s" % (name, profile),
                                "libcorvelmanta.so")
            os.makedirs(os.path.dirname(kept), exist_ok=True)
            shutil.copy(library, kept)
            contenders.append((name, profile, kept))

    expand = {(c[0], c[1]): [] for c in contenders}
    steps = {p: [] for p in args.profiles}
    timing = os.path.join(WORK, "timing.txt")
    for rep in range(args.profile_runs):
        log("profile round %d of %d (load %s)" % (rep + 1, args.profile_runs, load_average()))
        for name, profile, library in contenders:
            if os.path.exists(timing):
                os.remove(timing)
            os.environ["CM_BENCH_TIMING"] = timing
            try:
                passes, errors, status = compile_consumer(
                    rustc, library, consumer, "profile-%s-%s" % (name, profile),
                    analysis=False)
            finally:
                del os.environ["CM_BENCH_TIMING"]
            if status != 0 or "expand_crate" not in passes:
                report.append("NOT MEASURED: %s (%s) fails on the consumer: %s" % (
                    name, profile, errors[:2]))
                return {}
            expand[(name, profile)].append(passes["expand_crate"])
            if name == "timed":
                with open(timing) as f:
                    rows = [[int(x) for x in line.split()] for line in f if line.strip()]
                totals = [sum(r[i] for r in rows) / 1e9 for i in range(4)]
                steps[profile].append((totals, len(rows), sum(r[4] for r in rows),
                                       sum(r[5] for r in rows), sum(r[6] for r in rows)))

    hotspots = {name: engine_hotspots(args, name, consumer) for name in REALS}
    report.append("each run: rustc --emit=metadata -Z no-analysis -Z time-passes; the timed"
                  " adapter is the real crate with an entry that times its own steps")
    results = {}
    for profile in args.profiles:
        med = {name: statistics.median(expand[(name, profile)])
               for name in ("identity", "copy", "copy-thread", "timed")}
        runs = steps[profile]
        calls = runs[0][1]
        step = [statistics.median(r[0][i] for r in runs) for i in range(4)]
        in_macro = statistics.median(sum(r[0]) for r in runs)
        thread = med["copy-thread"] - med["copy"]
        rows = [
            ["expand_crate, timed real macro", fmt_ms(med["timed"]), "100%", ""],
            ["  inside the macro's calls", fmt_ms(in_macro), pct(in_macro, med["timed"]), ""],
            ["    adapter: flatten (proc_macro -> wire)", fmt_ms(step[0]),
             pct(step[0], med["timed"]), us(step[0], calls)],
            ["    engine call (decode, parse, expand, print, encode)", fmt_ms(step[1]),
             pct(step[1], med["timed"]), us(step[1], calls)],
            ["    adapter: rebuild (wire -> proc_macro)", fmt_ms(step[2]),
             pct(step[2], med["timed"]), us(step[2], calls)],
            ["    adapter: drop inputs and engine buffers", fmt_ms(step[3]),
             pct(step[3], med["timed"]), us(step[3], calls)],
            ["  rustc outside the calls (parsing files, output to AST, ...)",
             fmt_ms(med["timed"] - in_macro), pct(med["timed"] - in_macro, med["timed"]), ""],
            ["expand_crate, identity (rustc's floor)", fmt_ms(med["identity"]), "", ""],
            ["expand_crate, copy", fmt_ms(med["copy"]), "", ""],
            ["expand_crate, copy + a 256 MiB thread per call", fmt_ms(med["copy-thread"]), "",
             ""],
            ["  so one engine thread per call costs", fmt_ms(thread), "", us(thread, calls)],
        ]
        report.append("")
        report.append("profile %s: %d calls, %d records in, %d out, of which %d hand back an"
                      " input tree" % (profile, calls, runs[0][2], runs[0][3], runs[0][4]))
        report.append(table(["where the time goes", "ms", "share", "us per call"], rows))
        results[profile] = {"expand": {k: expand[(k, profile)] for k in med},
                            "steps": [r[0] for r in runs], "calls": calls}
    for name, (lines, malloc) in hotspots.items():
        report.append("")
        report.append("%s's engine hot spots: perf, self time, while cm_engine_bench runs Whole"
                      " (functions at 1%% or more)" % name)
        report.append(lines)
        if malloc is not None:
            report.append("  malloc, free and the rest of the allocator: %.1f%% of the engine's"
                          " self time (target: under 5%%)" % malloc)
            results.setdefault("malloc_share", {})[name] = malloc
    return {"profile": results}


# The allocator's functions, for the share of the engine's self time they
# take (glibc's names, and operator new and delete).
MALLOC_SYMBOLS = re.compile(r"^(malloc|free|cfree|realloc|calloc|_int_malloc|_int_free|"
                            r"_int_realloc|malloc_consolidate|unlink_chunk|tcache_\w+|"
                            r"operator new|operator delete)\b")


def engine_hotspots(args, name, consumer):
    """The engine's hot spots (perf, self time, while the benchmark runs
    Whole) as lines of text, and the share of malloc and free in it."""
    if shutil.which("perf") is None:
        return "perf is not installed: no hot spots", None
    binary = build_engine_bench(args, name)
    data = os.path.join(WORK, "engine-%s.perf" % name)
    record = run(["perf", "record", "-F", "4000", "-o", data, "--", binary,
                  os.path.join(consumer, "items.rs"), "--benchmark_filter=^Whole$",
                  "--benchmark_min_time=3"], check=False)
    if record.returncode != 0:
        return "perf record failed: " + " | ".join(record.stdout.splitlines()[-3:]), None
    proc = run(["perf", "report", "-i", data, "--no-children", "--no-inline", "--sort", "sym",
                "--stdio", "--percent-limit", "0"], check=False)
    lines = []
    malloc = 0.0
    for line in proc.stdout.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        percent, _, rest = line.partition(" ")
        symbol = rest.strip()
        if symbol.startswith("[.] ") or symbol.startswith("[k] "):
            symbol = symbol[4:]
        try:
            share = float(percent.rstrip("%"))
        except ValueError:
            continue
        if MALLOC_SYMBOLS.match(symbol):
            malloc += share
        if share >= 1.0 and len(lines) < 30:
            if len(symbol) > 110:
                symbol = symbol[:107] + "..."
            lines.append("  %7s  %s" % (percent, symbol))
    return "\n".join(lines), malloc


def pct(part, whole):
    return "%.0f%%" % (100 * part / whole) if whole else ""


def us(seconds, calls):
    return "%.1f" % (1e6 * seconds / calls) if calls else ""


# ----------------------------------------------------------- driver


def real_source(args):
    if not args.real_rev:
        return os.path.abspath(args.real)
    return snapshot(args.real_rev)


def snapshot(rev):
    """The tree of commit `rev`, exported with git archive into bench/work."""
    rev = run(["git", "-C", ROOT, "rev-parse", "--short", rev]).stdout.strip()
    snapshot = os.path.join(WORK, "real-" + rev)
    if not os.path.exists(os.path.join(snapshot, "Cargo.toml")):
        shutil.rmtree(snapshot, ignore_errors=True)
        os.makedirs(snapshot)
        archive = subprocess.Popen(["git", "-C", ROOT, "archive", rev], stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", snapshot], stdin=archive.stdout, check=True)
        if archive.wait() != 0:
            fail("git archive %s failed" % rev)
    return snapshot


# ------------------------------------------------------------ stack per level


def part_stack(args, real_dir, report):
    flags = build_rs_flags(REAL)
    report.append("## Stack per level of nesting, by phase (bench/stack_report.cpp),"
                  " the work tree as build.rs compiles it (%s)" % flags)
    build = os.path.join(TARGET, "stack")
    run(["cmake", "-S", ROOT, "-B", build, "-DCM_BUILD_BENCH=ON", "-DCM_BUILD_TESTS=OFF",
         "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=" + flags])
    run(["cmake", "--build", build, "--target", "cm_stack_report", "--parallel",
         str(args.all_jobs)])
    proc = run([os.path.join(build, "bench", "cm_stack_report")])
    report.append("")
    report.append(proc.stdout.rstrip())
    return {}


def summary(args, results):
    """The summary figures, before and after, from the parts that ran."""
    out = ["## Summary: before (%s) and after (%s)" % (REALS[BEFORE], REALS[REAL])]
    rows = []

    def build_row(label, mode, jobs):
        cells = [label]
        for name in (BEFORE, REAL):
            values = results.get("build", {}).get("%s/dev/%s/j%d" % (name, mode, jobs))
            syn = results.get("build", {}).get("syn-roundtrip/dev/%s/j%d" % (mode, jobs))
            if values and syn:
                med = statistics.median(values)
                cells.append("%.2f s (%.1fx syn)" % (med, med / statistics.median(syn)))
            else:
                cells.append("-")
        rows.append(cells)

    build_row("marginal cold build as a dependency, -j2, wall", "marginal", 2)
    build_row("same, all cores (-j%d), wall" % args.all_jobs, "marginal", args.all_jobs)
    build_row("whole-stack cold build as a dependency, -j2, wall", "dependency", 2)
    cells = ["CPU of compiling the engine, one unit"]
    for name in (BEFORE, REAL):
        c = results.get("compile", {}).get(name)
        cells.append("%.2f s, %.1f G instructions" % (statistics.median(c["cpu"]),
                                                       (c["instructions"] or 0) / 1e9)
                     if c else "-")
    rows.append(cells)
    n = max(args.sizes)
    cells = ["expansion overhead over identity, N = %d, dev" % n]
    for name in (BEFORE, REAL):
        exp = results.get("expand", {})
        vals = {m: exp.get("%s/dev/%d" % (m, n)) for m in ("identity", "copy", "syn-roundtrip", name)}
        if all(vals.values()):
            med = {m: statistics.median(v) for m, v in vals.items()}
            over = med[name] - med["identity"]
            cells.append("%.0f ms: %.2fx syn-roundtrip, %.1fx copy" % (
                1000 * over, over / (med["syn-roundtrip"] - med["identity"]),
                over / (med["copy"] - med["identity"])))
        else:
            cells.append("-")
    rows.append(cells)
    cells = ["malloc + free in the engine's self time"]
    for name in (BEFORE, REAL):
        share = results.get("profile", {}).get("malloc_share", {}).get(name)
        cells.append("%.1f%%" % share if share is not None else "-")
    rows.append(cells)
    out.append(table(["figure", "before", "after"], rows))
    out.append("targets: marginal -j2 <= 2.5 s, all cores <= 1.5 s, one unit <= 3 s,"
               " overhead <= 0.35x syn-roundtrip, malloc + free < 5%")
    return out


def main():
    parser = argparse.ArgumentParser(prog="bench/run", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--parts", default="expand,build,compile,engine,profile",
                        help="comma-separated parts to run: expand, build, compile, engine,"
                             " profile, stack (default: all but stack)")
    parser.add_argument("--runs", type=int, default=7,
                        help="compilations per macro, profile and size (default 7)")
    parser.add_argument("--sizes", default="10,100,1000",
                        help="N, the async fns declared in traits (default 10,100,1000)")
    parser.add_argument("--profiles", default="dev,release", help="macro profiles (default both)")
    parser.add_argument("--build-runs", type=int, default=3,
                        help="cold builds per crate, profile and job count (default 3)")
    parser.add_argument("--all-jobs", type=int, default=os.cpu_count(),
                        help="job count of the all-cores builds (default: the core count)")
    parser.add_argument("--engine-runs", type=int, default=7,
                        help="Google Benchmark repetitions (default 7)")
    parser.add_argument("--profile-runs", type=int, default=5,
                        help="compilations per contender in the profile (default 5)")
    parser.add_argument("--no-analysis", action="store_true",
                        help="time the consumer with -Z no-analysis (expansion only; the"
                             " self-check still type-checks it once per macro)")
    parser.add_argument("--real", default=ROOT,
                        help="the real crate's directory (default: the repository root)")
    parser.add_argument("--real-rev",
                        help="build the real crate from this commit instead, exported with"
                             " git archive into bench/work (the work tree may be mid-edit)")
    parser.add_argument("--before-rev",
                        help="also measure the real crate of this commit, as corvelmanta-before,"
                             " beside the real one, and close with a summary of both")
    args = parser.parse_args()
    args.sizes = sorted(int(x) for x in args.sizes.split(","))
    args.profiles = [p for p in args.profiles.split(",") if p]
    parts = [p for p in args.parts.split(",") if p]
    for p in parts:
        if p not in ("expand", "build", "compile", "engine", "profile", "stack"):
            fail("unknown part %s" % p)
    for p in args.profiles:
        if p not in ("dev", "release"):
            fail("unknown profile %s" % p)
    if args.runs < 1 or args.build_runs < 1:
        fail("--runs and --build-runs must be at least 1")
    os.makedirs(WORK, exist_ok=True)
    real_dir = real_source(args)
    REALS[REAL] = real_dir
    if args.before_rev:
        REALS[BEFORE] = snapshot(args.before_rev)

    report = ["# corvelmanta benchmarks, %s" % datetime.datetime.now().strftime("%Y-%m-%d %H:%M"),
              "machine: %d cores; load average at start %s; real crate: %s%s" % (
                  os.cpu_count(), load_average(), real_dir,
                  "; before: %s" % REALS[BEFORE] if BEFORE in REALS else "")]
    stamp = datetime.datetime.now().strftime("%Y%m%d-%H%M%S")
    report_file = os.path.join(WORK, "report-%s.txt" % stamp)
    results = {}
    failed = []
    printed = 0

    def flush():
        # Each part's tables are printed and saved as soon as they exist.
        nonlocal printed
        text = "\n".join(report[printed:]) + "\n"
        printed = len(report)
        print(text, end="", flush=True)
        with open(report_file, "a") as f:
            f.write(text)

    flush()
    for part in ("expand", "build", "compile", "engine", "profile", "stack"):
        if part not in parts:
            continue
        report.append("")
        try:
            results.update({"expand": part_expand, "build": part_build, "compile": part_compile,
                            "engine": part_engine, "profile": part_profile,
                            "stack": part_stack}[part](args, real_dir, report))
        except SystemExit:
            report.append("PART FAILED: %s (its error is on standard error)" % part)
            failed.append(part)
        flush()
        with open(os.path.join(WORK, "results-%s.json" % stamp), "w") as f:
            json.dump(results, f, indent=1)
    if BEFORE in REALS:
        report.append("")
        report.extend(summary(args, results))
    report.append("")
    report.append("load average at end: %s" % load_average())
    flush()
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
