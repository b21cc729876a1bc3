//! Compiles the C++ engine into one static archive and links it, with the C++
//! runtime, into the proc-macro library.
//!
//! The engine is every `.cpp` under `src/` except unit tests (`*_test.cpp`),
//! their helpers (`src/testing/`) and the text side of the token model
//! (`src/token/text/`: the lexer, source map and token dump, which only the
//! tool and the tests need; the macro receives tokens, never text, and goes
//! without their compilation). Sources are found by walking `src/`,
//! so no list of files is kept here. Each object is rebuilt only when its
//! source, a header it includes (from the compiler's dependency file) or the
//! compile command changed. Standard library only: a user needs nothing but a
//! Rust toolchain and a C++17 compiler.
//!
//! Environment: `CXX` (default `c++`, then `g++`, then `clang++`; may hold a
//! wrapper and arguments, as in `ccache g++`), `CXXFLAGS` (appended to ours),
//! `AR` (default `ar`), `NUM_JOBS` (set by cargo; parallel compilations).
//!
//! The command-line tool `corvelmanta-expand` (the package's one binary) is
//! C++ too, in `tools/expand/`, but nothing here compiles it: a build script
//! cannot tell whether cargo is going to link a binary (the environment of a
//! build script is the same when the crate is somebody's dependency, whose
//! binaries are never built), and the tool's sources would make every cold
//! build of the macro slower. Its sources go to the binary's link command
//! instead (`rustc-link-arg-bins`), whose C compiler driver (`cc`, `gcc` or
//! `clang`) compiles them as C++ by their extension, with `-std=c++17 -O1`
//! (`CXX` and `CXXFLAGS` do not reach it), and links them with the engine
//! archive. So they are compiled only when the binary is linked, by
//! `cargo install`, `cargo build` of this package or its tests.
//!
//! The version of the Rust compiler becomes `cfg`s for the test suite:
//! `corvelmanta_rust_1_77` and `corvelmanta_rust_1_85`, set when the
//! compiler is at least that version (see `RUST_VERSION_CFGS`).

use std::env;
use std::ffi::OsString;
use std::fs;
use std::io;
use std::path::{Path, PathBuf};
use std::process::{self, Child, Command, Output, Stdio};
use std::thread;
use std::time::SystemTime;

const ARCHIVE_NAME: &str = "corvelmanta_engine";

fn main() {
    let root = PathBuf::from(env_or_exit("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env_or_exit("OUT_DIR"));
    for var in ["CXX", "CXXFLAGS", "AR"] {
        println!("cargo:rerun-if-env-changed={}", var);
    }
    // A file added anywhere under src/ changes its directory; cargo notices
    // through the directories, and each input file is named as well.
    println!("cargo:rerun-if-changed=src");

    let engine = match find_engine_files(&root) {
        Ok(files) => files,
        Err(err) => fail(&format!(
            "cannot read the engine sources under src/: {}",
            err
        )),
    };
    for files in [&engine.sources, &engine.headers] {
        for file in files {
            println!("cargo:rerun-if-changed={}", file.display());
        }
    }

    let compiler = match find_compiler() {
        Ok(compiler) => compiler,
        Err(message) => fail(&message),
    };
    // The same optimisation in every profile, chosen by measurement (gcc 12,
    // the engine as one unit; bench/README.md has the figures): -Og with
    // the inlining of small functions and of functions called once, which
    // compiles in less time than -Og alone (17.5 G instructions against
    // 18.5 G: inlined accessors leave less for the later passes) and
    // expands about a third faster (48 ms against 65 ms for the engine's
    // 400 calls of the benchmark); -O1 takes 30 G for 36 ms, -O2 50 G for
    // 28 ms. Of the passes -Og runs, eight cost a tenth of the compilation
    // (15.65 G -> 14.10 G) for 1% more instructions of the engine's calls
    // and no measurable time: forward propagation, branch probability
    // guessing and conditional constant propagation on the trees, the
    // pure/const and reference analyses, and the register copy
    // propagation, compare elimination and stack adjustment combining of
    // the last passes (each flag exists since gcc 4.6). Early inlining
    // stays: without it the calls run 9% more instructions. The
    // compilation is most of a cold build of the macro, paid on every
    // clean build and CI run; the engine's calls are a small part of a
    // check. Other compilers get -Og (clang reads it as -O1).
    let optimisation: &[&str] = if compiler.is_gcc {
        &[
            "-Og",
            "-finline-small-functions",
            "-finline-functions-called-once",
            "-fno-forward-propagate",
            "-fno-guess-branch-probability",
            "-fno-tree-ccp",
            "-fno-ipa-pure-const",
            "-fno-ipa-reference",
            "-fno-cprop-registers",
            "-fno-compare-elim",
            "-fno-combine-stack-adjustments",
        ]
    } else {
        &["-Og"]
    };
    // Loops rather than iterator adaptors here and below: each adaptor's
    // code is compiled into the script, before anything else of a cold
    // build.
    let mut flags: Vec<OsString> = Vec::new();
    for words in [
        &["-std=c++17", "-fPIC", "-fvisibility=hidden"][..],
        optimisation,
    ] {
        for word in words {
            flags.push(OsString::from(word));
        }
    }
    let mut include = OsString::from("-I");
    include.push(root.as_os_str());
    flags.push(include);
    if let Some(extra) = env::var_os("CXXFLAGS") {
        flags.extend(split_words(&extra));
    }

    let obj_dir = out_dir.join("engine");
    if let Err(err) = fs::create_dir_all(&obj_dir) {
        fail(&format!("cannot create {}: {}", obj_dir.display(), err));
    }
    let signature = command_signature(&compiler, &flags);
    let signature_file = obj_dir.join("command");
    let same_command = fs::read_to_string(&signature_file).ok().as_deref() == Some(&signature[..]);

    // The compiler's version is asked now and read after the C++ compiles,
    // so that waiting for it costs a cold build nothing.
    let rustc_version = start_rustc_version();

    let jobs = job_count();
    let unity_sources = match write_unity_sources(&root, &obj_dir, &engine.sources, jobs) {
        Ok(files) => files,
        Err(err) => fail(&format!(
            "cannot write the engine's sources to {}: {}",
            obj_dir.display(),
            err
        )),
    };
    let mut units: Vec<Unit> = Vec::new();
    for source in &unity_sources {
        units.push(Unit::in_dir(&obj_dir, source));
    }
    let mut stale: Vec<&Unit> = Vec::new();
    for unit in &units {
        if !same_command || !unit.is_up_to_date() {
            stale.push(unit);
        }
    }
    let failures = compile_all(&compiler, &flags, &stale);
    if !failures.is_empty() {
        for failure in &failures {
            eprintln!("{}", failure);
        }
        fail("the C++ engine did not compile; the compiler's messages are above");
    }
    if let Err(err) = fs::write(&signature_file, &signature) {
        fail(&format!(
            "cannot write {}: {}",
            signature_file.display(),
            err
        ));
    }

    let archive = out_dir.join(format!("lib{}.a", ARCHIVE_NAME));
    make_archive(&archive, &units);

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={}", ARCHIVE_NAME);
    println!("cargo:rustc-link-lib={}", cxx_runtime());

    link_tool(&root, &archive, &engine.text_sources);
    rust_version_cfgs(rustc_version);
}

/// The `cfg`s that tell the tests which Rust compiles them: each is set when
/// the compiler's minor version (of 1.x) is at least the number beside it.
const RUST_VERSION_CFGS: [(&str, u32); 2] =
    [("corvelmanta_rust_1_77", 77), ("corvelmanta_rust_1_85", 85)];

/// `rustc --version`, running; None when it does not start.
fn start_rustc_version() -> Option<Child> {
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| OsString::from("rustc"));
    Command::new(&rustc)
        .arg("--version")
        .stdin(Stdio::null())
        .stdout(Stdio::piped())
        .stderr(Stdio::null())
        .spawn()
        .ok()
}

fn rust_version_cfgs(rustc_version: Option<Child>) {
    let minor = rustc_version
        .and_then(|child| child.wait_with_output().ok())
        .and_then(|output| rust_minor_version(&String::from_utf8_lossy(&output.stdout)));
    // An unknown version sets none of them: the newest tests are skipped,
    // the rest run.
    let minor = minor.unwrap_or(0);
    for (cfg, since) in RUST_VERSION_CFGS {
        if minor >= since {
            println!("cargo:rustc-cfg={}", cfg);
        }
    }
    // Compilers from 1.80 on check the names of cfgs; older cargos do not
    // know the instruction.
    if minor >= 80 {
        let mut names = String::new();
        for (cfg, _) in RUST_VERSION_CFGS {
            if !names.is_empty() {
                names.push_str(", ");
            }
            names.push_str(cfg);
        }
        println!("cargo:rustc-check-cfg=cfg({})", names);
    }
}

/// 63 for `rustc 1.63.0`, 95 for `rustc 1.95.0-nightly (...)`.
fn rust_minor_version(version: &str) -> Option<u32> {
    let number = version.strip_prefix("rustc ")?.split_whitespace().next()?;
    let mut parts = number.split('.');
    if parts.next()? != "1" {
        return None;
    }
    parts.next()?.parse().ok()
}

/// Hands the sources of `corvelmanta-expand` and of the token model's text
/// side to the binary's link command, followed by the engine archive and the
/// C++ runtime, which are linked in that order after them.
fn link_tool(root: &Path, archive: &Path, text_sources: &[PathBuf]) {
    let tool = root.join("tools").join("expand");
    println!("cargo:rerun-if-changed={}", tool.display());
    let mut sources = Vec::new();
    if let Ok(entries) = fs::read_dir(&tool) {
        for entry in entries.flatten() {
            let path = entry.path();
            let name = path.file_name().and_then(|n| n.to_str()).unwrap_or("");
            if name.ends_with(".cpp") && !name.ends_with("_test.cpp") {
                sources.push(path);
            } else if name.ends_with(".h") {
                println!("cargo:rerun-if-changed={}", path.display());
            }
        }
    }
    if sources.is_empty() {
        return;
    }
    sort_paths(&mut sources);
    for source in text_sources {
        sources.push(source.clone());
    }
    for source in &sources {
        println!("cargo:rerun-if-changed={}", source.display());
    }
    const ARG: &str = "cargo:rustc-link-arg-bins=";
    println!("{}-std=c++17", ARG);
    println!("{}-O1", ARG);
    println!("{}-I{}", ARG, root.display());
    println!(
        "{}-DCORVELMANTA_VERSION=\"{}\"",
        ARG,
        env::var("CARGO_PKG_VERSION").unwrap_or_default()
    );
    for source in &sources {
        println!("{}{}", ARG, source.display());
    }
    println!("{}{}", ARG, archive.display());
    println!("{}-l{}", ARG, cxx_runtime());
}

/// The engine compiles as a few large translation units, each including a
/// share of the sources: parsing the standard headers and instantiating the
/// syntax tree's templates once per unit instead of once per source is most
/// of a cold build's time. One unit per job, at most `MAX_UNITS`, each
/// getting sources of about the same cost (`source_weight`). A unit file is
/// rewritten only when its list changes, so that an unchanged unit stays up
/// to date.
///
/// A unit parses about 0.4 G instructions of headers before its first line,
/// and the largest sources compile in about 1.6 G on their own, so more
/// units than this shorten nothing: at 15 jobs the largest of the 15 units
/// takes 1.6 G (gcc 12, the flags above).
const MAX_UNITS: usize = 16;

/// `sources` must be sorted.
fn write_unity_sources(
    root: &Path,
    dir: &Path,
    sources: &[PathBuf],
    jobs: usize,
) -> io::Result<Vec<PathBuf>> {
    let count = jobs.min(MAX_UNITS).min(sources.len()).max(1);
    let mut source_weights: Vec<u64> = Vec::new();
    for source in sources {
        source_weights.push(source_weight(root, source));
    }
    // The heaviest first, equal weights in path order, each to the group that
    // is lightest so far (the first of equals). Written out rather than
    // sorted: the standard sorts are the largest code of this script, which
    // every cold build compiles before the engine.
    let mut by_weight: Vec<usize> = Vec::new();
    for i in 0..sources.len() {
        by_weight.push(i);
    }
    insertion_sort(&mut by_weight, |a, b| {
        source_weights[*a] > source_weights[*b]
    });
    let mut weights = vec![0u64; count];
    let mut group_of = vec![0usize; sources.len()];
    for source in by_weight {
        let mut lightest = 0;
        for (group, weight) in weights.iter().enumerate() {
            if *weight < weights[lightest] {
                lightest = group;
            }
        }
        weights[lightest] += source_weights[source];
        group_of[source] = lightest;
    }
    let mut files = Vec::new();
    for i in 0..count {
        let mut text =
            String::from("// Generated by build.rs: one translation unit of the engine.\n");
        for (source, group) in sources.iter().zip(&group_of) {
            if *group == i {
                text.push_str(&format!("#include \"{}\"\n", source.display()));
            }
        }
        let file = dir.join(format!("unit{}.cpp", i));
        if fs::read_to_string(&file).ok().as_deref() != Some(&text[..]) {
            fs::write(&file, &text)?;
        }
        files.push(file);
    }
    Ok(files)
}

/// What each source costs to compile beyond the headers it includes, in
/// millions of instructions (gcc 12, the flags above), as
/// `bench/source_costs` measures and prints it. Compile costs follow no
/// simple measure of the code (the calls, the statements, the bytes
/// without comments each miss by a quarter on some sources), and units of
/// even cost are what a parallel build waits on: by these figures the
/// larger unit of 2 jobs compiles in 7.45 G instructions instead of 8.11 G,
/// the largest of 8 in 2.42 G instead of 2.66 G. A source that is not
/// listed (a new one) weighs by its code (`code_weight`); a table that has
/// aged only balances less well.
const SOURCE_COSTS: &[(&str, u64)] = &[
    ("src/annotated/item.cpp", 120),
    ("src/args/args.cpp", 366),
    ("src/bound/bound.cpp", 81),
    ("src/entry/compile_error.cpp", 106),
    ("src/entry/engine.cpp", 188),
    ("src/entry/entry.cpp", 195),
    ("src/entry/wire_codec.cpp", 611),
    ("src/expand/block.cpp", 378),
    ("src/expand/context.cpp", 155),
    ("src/expand/expand.cpp", 1093),
    ("src/expand/groups.cpp", 87),
    ("src/expand/lint.cpp", 256),
    ("src/expand/sig.cpp", 802),
    ("src/lifetime/lifetime.cpp", 285),
    ("src/quote/quote.cpp", 128),
    ("src/receiver/receiver.cpp", 529),
    ("src/syntax/ast_base.cpp", 52),
    ("src/syntax/cursor.cpp", 465),
    ("src/syntax/parse_expr.cpp", 1135),
    ("src/syntax/parse_expr_operand.cpp", 1115),
    ("src/syntax/parse_generics.cpp", 673),
    ("src/syntax/parse_item.cpp", 1207),
    ("src/syntax/parse_item_data.cpp", 873),
    ("src/syntax/parse_pat.cpp", 758),
    ("src/syntax/parse_path.cpp", 456),
    ("src/syntax/parse_signature.cpp", 496),
    ("src/syntax/parse_type.cpp", 1199),
    ("src/syntax/print.cpp", 1186),
    ("src/syntax/visit.cpp", 1139),
    ("src/token/arena.cpp", 118),
    ("src/token/base.cpp", 114),
    ("src/token/result.cpp", 49),
    ("src/token/token.cpp", 442),
    ("src/token/token_kind.cpp", 99),
    ("src/verbatim/verbatim.cpp", 96),
];

/// A source's weight: its measured cost, else its code's.
fn source_weight(root: &Path, source: &Path) -> u64 {
    let relative = source.strip_prefix(root).unwrap_or(source);
    for (path, cost) in SOURCE_COSTS {
        if relative == Path::new(path) {
            return *cost;
        }
    }
    // About what each `;` and `{` of the listed sources costs.
    2 * code_weight(source)
}

/// How much code a source holds: its `;` and `{` outside `//` comments,
/// which cost the compiler nothing.
fn code_weight(source: &Path) -> u64 {
    let text = fs::read(source).unwrap_or_default();
    let mut weight = 0;
    for line in text.split(|b| *b == b'\n') {
        let mut previous = 0u8;
        for &b in line {
            if previous == b'/' && b == b'/' {
                break;
            }
            if b == b';' || b == b'{' {
                weight += 1;
            }
            previous = b;
        }
    }
    weight
}

/// Prints one sentence for the person building and stops the build.
fn fail(message: &str) -> ! {
    eprintln!("error: {}", message);
    process::exit(1);
}

fn env_or_exit(name: &str) -> OsString {
    match env::var_os(name) {
        Some(value) => value,
        None => fail(&format!("{} is not set; build this crate with cargo", name)),
    }
}

struct EngineFiles {
    sources: Vec<PathBuf>,
    headers: Vec<PathBuf>,
    /// `src/token/text/`: linked into the tool, not into the macro.
    text_sources: Vec<PathBuf>,
}

/// Walks `src/` (without recursion) for the engine's sources and the files
/// they may include (`.h`, and the `.def` and `.inc` tables).
fn find_engine_files(root: &Path) -> io::Result<EngineFiles> {
    let src = root.join("src");
    let testing = src.join("testing");
    let text = src.join("token").join("text");
    let mut files = EngineFiles {
        sources: Vec::new(),
        headers: Vec::new(),
        text_sources: Vec::new(),
    };
    let mut dirs = vec![src];
    while let Some(dir) = dirs.pop() {
        for entry in fs::read_dir(&dir)? {
            let path = entry?.path();
            if path.is_dir() {
                if path != testing {
                    dirs.push(path);
                }
                continue;
            }
            let name = match path.file_name().and_then(|n| n.to_str()) {
                Some(name) => name,
                None => continue,
            };
            if name.ends_with(".cpp") && !name.ends_with("_test.cpp") {
                if path.parent() == Some(text.as_path()) {
                    files.text_sources.push(path);
                } else {
                    files.sources.push(path);
                }
            } else if name.ends_with(".h") || name.ends_with(".def") || name.ends_with(".inc") {
                files.headers.push(path);
            }
        }
    }
    sort_paths(&mut files.sources);
    sort_paths(&mut files.headers);
    sort_paths(&mut files.text_sources);
    Ok(files)
}

/// A program and the arguments that come before ours (`ccache g++` is the
/// program `ccache` with the argument `g++`).
struct Compiler {
    program: OsString,
    args: Vec<OsString>,
    /// Whether this is GCC (`g++`, or `c++` as GCC installs it), whose
    /// optimisation flags the engine's are chosen for; clang says `clang`.
    is_gcc: bool,
}

impl Compiler {
    /// The compiler, when it runs: `--version` succeeds.
    fn found(program: OsString, args: Vec<OsString>) -> Option<Compiler> {
        let output = Command::new(&program)
            .args(&args)
            .arg("--version")
            .output()
            .ok()?;
        if !output.status.success() {
            return None;
        }
        let text = String::from_utf8_lossy(&output.stdout);
        let is_gcc =
            find(&text, "clang").is_none() && find(&text, "Free Software Foundation").is_some();
        Some(Compiler {
            program,
            args,
            is_gcc,
        })
    }

    fn command(&self) -> Command {
        let mut command = Command::new(&self.program);
        command.args(&self.args);
        command
    }
}

fn find_compiler() -> Result<Compiler, String> {
    if let Some(cxx) = env::var_os("CXX") {
        let mut words = split_words(&cxx);
        if !words.is_empty() {
            let program = words.remove(0);
            if let Some(compiler) = Compiler::found(program, words) {
                return Ok(compiler);
            }
            return Err(format!(
                "the C++ compiler named by CXX ({}) does not run: install a C++17 compiler \
                 (g++ or clang++) or set CXX to one that works",
                cxx.to_string_lossy()
            ));
        }
    }
    for candidate in ["c++", "g++", "clang++"] {
        if let Some(compiler) = Compiler::found(OsString::from(candidate), Vec::new()) {
            return Ok(compiler);
        }
    }
    Err(String::from(
        "corvelmanta needs a C++17 compiler and found none of c++, g++ or clang++: install one \
         (on Debian or Ubuntu, `apt-get install g++`) or set CXX to the compiler's path",
    ))
}

/// Splits an environment value on whitespace, as make and the cc crate do.
/// A value that is not UTF-8 is one word.
fn split_words(value: &OsString) -> Vec<OsString> {
    match value.to_str() {
        Some(text) => {
            let mut words = Vec::new();
            for word in text.split_whitespace() {
                words.push(OsString::from(word));
            }
            words
        }
        None => vec![value.clone()],
    }
}

/// Everything that decides what the compiler produces, one item a line.
fn command_signature(compiler: &Compiler, flags: &[OsString]) -> String {
    let mut signature = String::new();
    for words in [
        std::slice::from_ref(&compiler.program),
        &compiler.args,
        flags,
    ] {
        for word in words {
            signature.push_str(&word.to_string_lossy());
            signature.push('\n');
        }
    }
    signature
}

fn job_count() -> usize {
    let from_cargo = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<u32>().ok())
        .map(|n| n as usize);
    let jobs = match from_cargo {
        Some(n) => n,
        None => thread::available_parallelism()
            .map(|n| n.get())
            .unwrap_or(1),
    };
    jobs.max(1)
}

/// One translation unit: its source, object and dependency file.
struct Unit {
    source: PathBuf,
    object: PathBuf,
    depfile: PathBuf,
}

impl Unit {
    /// A unit whose source is a file of `obj_dir` (unit0.cpp: unit0.o).
    fn in_dir(obj_dir: &Path, source: &Path) -> Unit {
        let stem = source
            .file_stem()
            .map(|s| s.to_string_lossy().into_owned())
            .unwrap_or_default();
        Unit {
            source: source.to_path_buf(),
            object: obj_dir.join(format!("{}.o", stem)),
            depfile: obj_dir.join(format!("{}.d", stem)),
        }
    }

    /// True when the object is newer than its source and every header the
    /// last compilation read. Anything missing or unreadable means stale.
    fn is_up_to_date(&self) -> bool {
        let built = match modified(&self.object) {
            Some(time) => time,
            None => return false,
        };
        let deps = match fs::read_to_string(&self.depfile) {
            Ok(text) => parse_depfile(&text),
            Err(_) => return false,
        };
        if deps.is_empty() {
            return false;
        }
        deps.iter().all(|dep| match modified(Path::new(dep)) {
            Some(time) => time <= built,
            None => false,
        })
    }
}

fn modified(path: &Path) -> Option<SystemTime> {
    fs::metadata(path).and_then(|m| m.modified()).ok()
}

/// The prerequisites of a make rule as written by `-MMD`: everything after the
/// first `: `, with `\` line continuations, `\ ` for a space in a name and
/// `$$` for a dollar sign.
fn parse_depfile(text: &str) -> Vec<String> {
    let body = match find(text, ": ") {
        Some(at) => &text[at + 2..],
        None => return Vec::new(),
    };
    let mut deps = Vec::new();
    let mut word = String::new();
    let mut chars = body.chars().peekable();
    while let Some(c) = chars.next() {
        match c {
            '\\' => match chars.peek() {
                Some(' ') | Some('#') => {
                    word.push(chars.next().unwrap_or(' '));
                }
                Some('\n') | Some('\r') => {
                    chars.next();
                }
                _ => word.push('\\'),
            },
            '$' if chars.peek() == Some(&'$') => {
                chars.next();
                word.push('$');
            }
            c if c.is_whitespace() => {
                if !word.is_empty() {
                    deps.push(std::mem::take(&mut word));
                }
            }
            c => word.push(c),
        }
    }
    if !word.is_empty() {
        deps.push(word);
    }
    deps
}

/// Compiles `units`, all at once: there are no more of them than cargo's
/// jobs (`write_unity_sources` makes one per job). Returns a report for
/// every failure. A successful compilation's warnings go to this script's
/// output, which cargo shows with `-vv`: a new warning on a user's compiler
/// must not get in their way.
fn compile_all(compiler: &Compiler, flags: &[OsString], units: &[&Unit]) -> Vec<String> {
    let mut running = Vec::new();
    for unit in units {
        // A failed or interrupted compilation must not leave an object that
        // looks up to date.
        let _ = fs::remove_file(&unit.object);
        let mut command = compiler.command();
        command
            .args(flags)
            .arg("-MMD")
            .arg("-MF")
            .arg(&unit.depfile)
            .arg("-c")
            .arg(&unit.source)
            .arg("-o")
            .arg(&unit.object)
            .stdin(Stdio::null())
            .stdout(Stdio::null())
            .stderr(Stdio::piped());
        let child = command.spawn();
        running.push((command, child));
    }
    let mut failures = Vec::new();
    for (command, child) in running {
        match child.and_then(|child| child.wait_with_output()) {
            Ok(Output { status, stderr, .. }) if status.success() => {
                if !stderr.is_empty() {
                    eprintln!("{}", String::from_utf8_lossy(&stderr));
                }
            }
            Ok(Output { stderr, .. }) => failures.push(format!(
                "{:?}\n{}",
                command,
                String::from_utf8_lossy(&stderr)
            )),
            Err(err) => failures.push(format!("{:?}\ncannot run the compiler: {}", command, err)),
        }
    }
    failures
}

fn make_archive(archive: &Path, units: &[Unit]) {
    let ar = env::var_os("AR")
        .filter(|ar| !ar.is_empty())
        .unwrap_or_else(|| OsString::from("ar"));
    // Rebuilt from scratch, so that the object of a deleted source is gone.
    let _ = fs::remove_file(archive);
    let mut command = Command::new(&ar);
    command.arg("crs").arg(archive);
    for unit in units {
        command.arg(&unit.object);
    }
    match command.output() {
        Ok(output) if output.status.success() => {}
        Ok(output) => {
            eprintln!("{:?}\n{}", command, String::from_utf8_lossy(&output.stderr));
            fail("the archiver failed to build the engine library; its messages are above");
        }
        Err(err) => fail(&format!(
            "cannot run the archiver {} ({}): install binutils or set AR to an archiver",
            ar.to_string_lossy(),
            err
        )),
    }
}

/// The C++ standard library the engine was compiled against.
fn cxx_runtime() -> &'static str {
    let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    match os.as_str() {
        "macos" | "ios" | "freebsd" | "openbsd" | "netbsd" | "dragonfly" => "c++",
        _ => "stdc++",
    }
}

/// Sorts paths in place.
fn sort_paths(paths: &mut [PathBuf]) {
    insertion_sort(paths, |a, b| a < b);
}

/// Sorts `items` in place, stably, `before(a, b)` saying that `a` goes
/// first. A few dozen items, sorted once: an insertion sort, whose code is a
/// small part of the standard sort's.
fn insertion_sort<T>(items: &mut [T], before: impl Fn(&T, &T) -> bool) {
    for i in 1..items.len() {
        let mut j = i;
        while j > 0 && before(&items[j], &items[j - 1]) {
            items.swap(j, j - 1);
            j -= 1;
        }
    }
}

/// Where `needle` first occurs in `text`: a loop, for the same reason.
fn find(text: &str, needle: &str) -> Option<usize> {
    let (text, needle) = (text.as_bytes(), needle.as_bytes());
    let mut at = 0;
    while at + needle.len() <= text.len() {
        if &text[at..at + needle.len()] == needle {
            return Some(at);
        }
        at += 1;
    }
    None
}
