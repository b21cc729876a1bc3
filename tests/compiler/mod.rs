//! Running the real compiler on crates written at test time: the macro
//! library cargo built for this test, a proc macro built from source here
//! (an identity attribute to compare with), a scratch directory, and the
//! outcome of one `rustc` run with its peak memory.
//!
//! The compiler must be the one that built the library, or it cannot load
//! it: `$RUSTC` when set, else the `rustc` beside the cargo running the test,
//! else `rustc` from the path.

// Each test crate includes this module and uses only part of it.
#![allow(dead_code)]

use std::env;
use std::ffi::OsString;
use std::fs;
use std::io::Read;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};
use std::thread;
use std::time::SystemTime;

pub const EDITION: &str = "2021";

/// The newest `libcorvelmanta-*.so` (or `.dylib`) next to this test's
/// executable, in `target/<profile>/deps`.
pub fn macro_library() -> PathBuf {
    let exe = env::current_exe().expect("the test's own path");
    let deps = exe.parent().expect("the deps directory");
    let prefix = format!("{}corvelmanta-", env::consts::DLL_PREFIX);
    let mut newest: Option<(SystemTime, PathBuf)> = None;
    for entry in fs::read_dir(deps).expect("readable deps directory") {
        let path = entry.expect("directory entry").path();
        let name = path.file_name().and_then(|n| n.to_str()).unwrap_or("");
        if !name.starts_with(&prefix) || !name.ends_with(env::consts::DLL_SUFFIX) {
            continue;
        }
        let modified = fs::metadata(&path)
            .and_then(|m| m.modified())
            .expect("mtime");
        if newest.as_ref().map_or(true, |(time, _)| modified > *time) {
            newest = Some((modified, path));
        }
    }
    match newest {
        Some((_, path)) => path,
        None => panic!("no {}*{} in {}", prefix, env::consts::DLL_SUFFIX, deps.display()),
    }
}

pub fn rustc() -> OsString {
    if let Some(rustc) = env::var_os("RUSTC") {
        return rustc;
    }
    if let Some(cargo) = env::var_os("CARGO") {
        let beside = Path::new(&cargo).with_file_name(format!("rustc{}", env::consts::EXE_SUFFIX));
        if beside.is_file() {
            return beside.into_os_string();
        }
    }
    OsString::from("rustc")
}

/// A directory of the test's own, removed when dropped.
pub struct Scratch(pub PathBuf);

impl Scratch {
    pub fn new(name: &str) -> Scratch {
        let dir = env::temp_dir().join(format!("corvelmanta-{}-{}", name, std::process::id()));
        let _ = fs::remove_dir_all(&dir);
        fs::create_dir_all(&dir).expect("a scratch directory");
        Scratch(dir)
    }

    pub fn path(&self) -> &Path {
        &self.0
    }
}

impl Drop for Scratch {
    fn drop(&mut self) {
        let _ = fs::remove_dir_all(&self.0);
    }
}

/// An attribute macro named `corvelmanta` that returns the item unchanged,
/// built from source into `dir`: what the compiler does without our macro.
pub fn identity_macro(dir: &Path) -> PathBuf {
    let source = dir.join("identity.rs");
    fs::write(
        &source,
        "extern crate proc_macro;\n\
         use proc_macro::TokenStream;\n\
         #[proc_macro_attribute]\n\
         pub fn corvelmanta(_args: TokenStream, item: TokenStream) -> TokenStream { item }\n",
    )
    .expect("writable source");
    let library = dir.join(format!(
        "{}identity{}",
        env::consts::DLL_PREFIX,
        env::consts::DLL_SUFFIX
    ));
    let output = Command::new(rustc())
        .args(["--edition", EDITION, "--crate-type", "proc-macro"])
        .args(["--crate-name", "corvelmanta", "-o"])
        .arg(&library)
        .arg(&source)
        .output()
        .expect("rustc runs");
    assert!(
        output.status.success(),
        "the identity macro does not build:\n{}",
        String::from_utf8_lossy(&output.stderr)
    );
    library
}

/// One compiler run.
pub struct Compiled {
    /// The exit code, or nothing when a signal ended the compiler.
    pub code: Option<i32>,
    pub stderr: String,
    /// The compiler's peak resident memory, in KiB.
    pub peak_rss_kib: u64,
}

impl Compiled {
    pub fn succeeded(&self) -> bool {
        self.code == Some(0)
    }

    /// The distinct error codes reported, such as `E0275`, sorted.
    pub fn error_codes(&self) -> Vec<String> {
        let mut codes: Vec<String> = self
            .stderr
            .match_indices("error[E")
            .filter_map(|(at, _)| self.stderr.get(at + 6..at + 11))
            .map(String::from)
            .collect();
        codes.sort();
        codes.dedup();
        codes
    }

    /// Whether the compiler died, overflowed its stack, panicked itself or
    /// reported a macro that panicked.
    pub fn crashed(&self) -> bool {
        self.code.is_none()
            || self.code == Some(101)
            || self.stderr.contains("overflowed its stack")
            || self.stderr.contains("internal compiler error")
            || self.stderr.contains("panicked")
    }

    pub fn summary(&self) -> String {
        let head: String = self.stderr.chars().take(1500).collect();
        format!("exit {:?}, errors {:?}:\n{}", self.code, self.error_codes(), head)
    }
}

/// Compiles `source` as the library crate `name` in `dir` (metadata only:
/// parsing, expansion, type checking) with the given `--extern`s and
/// environment.
pub fn compile(
    dir: &Path,
    name: &str,
    source: &str,
    externs: &[(&str, &Path)],
    envs: &[(&str, &str)],
) -> Compiled {
    compile_in_edition(dir, name, source, EDITION, externs, envs)
}

/// `compile` in another edition than the crate's.
pub fn compile_in_edition(
    dir: &Path,
    name: &str,
    source: &str,
    edition: &str,
    externs: &[(&str, &Path)],
    envs: &[(&str, &str)],
) -> Compiled {
    let file = dir.join(format!("{}.rs", name));
    fs::write(&file, source).expect("writable source");
    let mut command = Command::new(rustc());
    command
        .current_dir(dir)
        .args(["--edition", edition, "--crate-type", "lib", "--emit", "metadata"])
        .args(["--color", "never", "--crate-name", name, "--out-dir"])
        .arg(dir)
        .arg(&file)
        .envs(envs.iter().copied())
        .stdout(Stdio::null())
        .stderr(Stdio::piped());
    for (crate_name, library) in externs {
        let mut arg = OsString::from(format!("{}=", crate_name));
        arg.push(library.as_os_str());
        command.arg("--extern").arg(arg);
    }
    let mut child = command.spawn().expect("rustc runs");
    let mut pipe = child.stderr.take().expect("a pipe");
    let reader = thread::spawn(move || {
        let mut text = String::new();
        let _ = pipe.read_to_string(&mut text);
        text
    });
    let (code, peak_rss_kib) = wait_with_peak_rss(child);
    Compiled {
        code,
        stderr: reader.join().expect("the reader thread"),
        peak_rss_kib,
    }
}

/// Waits for `child`; its exit code (nothing after a signal) and its peak
/// resident memory in KiB, from the kernel's accounting of that one child.
#[cfg(target_os = "linux")]
fn wait_with_peak_rss(child: std::process::Child) -> (Option<i32>, u64) {
    // struct rusage: two timevals, then fourteen longs, ru_maxrss first.
    #[repr(C)]
    struct RUsage {
        words: [i64; 18],
    }
    extern "C" {
        fn wait4(pid: i32, status: *mut i32, options: i32, usage: *mut RUsage) -> i32;
    }
    let pid = child.id() as i32;
    let mut status = 0i32;
    let mut usage = RUsage { words: [0; 18] };
    // SAFETY: `status` and `usage` are valid for writes and outlive the
    // call; the child is ours and nothing else waits for it.
    let reaped = unsafe { wait4(pid, &mut status, 0, &mut usage) };
    assert_eq!(reaped, pid, "wait4 failed");
    // WIFEXITED and WEXITSTATUS.
    let code = if status & 0x7f == 0 {
        Some((status >> 8) & 0xff)
    } else {
        None
    };
    (code, usage.words[4] as u64)
}

#[cfg(not(target_os = "linux"))]
fn wait_with_peak_rss(mut child: std::process::Child) -> (Option<i32>, u64) {
    let status = child.wait().expect("rustc finishes");
    (status.code(), 0)
}
