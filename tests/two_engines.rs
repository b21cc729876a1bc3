//! Two different builds of the engine loaded into one compiler process do
//! not interfere. The test builds a copy of this package under another
//! name, `corvelmanta_copy`, whose engine words one error differently, and
//! compiles a crate that uses both macros: each invocation must be expanded
//! by its own library's engine, which it would not be if a C++ symbol of
//! one library bound to the other's.

mod compiler;

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

use compiler::{compile, macro_library, Scratch};

const ARGS_ERROR: &str = "expected #[corvelmanta] or #[corvelmanta(?Send)]";
const COPY_ARGS_ERROR: &str = "the copy expected #[corvelmanta] or #[corvelmanta(?Send)]";

fn copy_tree(from: &Path, to: &Path) {
    fs::create_dir_all(to).expect("a directory for the copy");
    for entry in fs::read_dir(from).expect("a readable directory") {
        let entry = entry.expect("directory entry");
        let target = to.join(entry.file_name());
        if entry.file_type().expect("file type").is_dir() {
            copy_tree(&entry.path(), &target);
        } else {
            fs::copy(entry.path(), &target).expect("a copied file");
        }
    }
}

fn replace_in(file: &Path, from: &str, to: &str) {
    let text = fs::read_to_string(file).expect("a readable file");
    assert!(text.contains(from), "{} has no `{}`", file.display(), from);
    fs::write(file, text.replacen(from, to, 1)).expect("a writable file");
}

/// Builds the renamed copy with the reworded error; the path of its library.
fn build_copy(scratch: &Path) -> PathBuf {
    let root = Path::new(env!("CARGO_MANIFEST_DIR"));
    let copy = scratch.join("corvelmanta_copy");
    for dir in ["src", "tools"] {
        copy_tree(&root.join(dir), &copy.join(dir));
    }
    for file in ["Cargo.toml", "build.rs", "README.md"] {
        fs::copy(root.join(file), copy.join(file)).expect("a copied file");
    }
    replace_in(
        &copy.join("Cargo.toml"),
        "name = \"corvelmanta\"",
        "name = \"corvelmanta_copy\"",
    );
    replace_in(
        &copy.join("src/args/args.cpp"),
        &format!("\"{}\"", ARGS_ERROR),
        &format!("\"{}\"", COPY_ARGS_ERROR),
    );
    let cargo = env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
    let target = scratch.join("target");
    let output = Command::new(cargo)
        .args(["build", "--lib", "--offline", "--quiet", "--manifest-path"])
        .arg(copy.join("Cargo.toml"))
        .env("CARGO_TARGET_DIR", &target)
        .env_remove("RUSTFLAGS")
        .output()
        .expect("cargo runs");
    assert!(
        output.status.success(),
        "the copy does not build:\n{}",
        String::from_utf8_lossy(&output.stderr)
    );
    let deps = target.join("debug").join("deps");
    let prefix = format!("{}corvelmanta_copy-", env::consts::DLL_PREFIX);
    fs::read_dir(&deps)
        .expect("the copy's deps directory")
        .map(|entry| entry.expect("directory entry").path())
        .find(|path| {
            let name = path.file_name().and_then(|n| n.to_str()).unwrap_or("");
            name.starts_with(&prefix) && name.ends_with(env::consts::DLL_SUFFIX)
        })
        .expect("the copy's macro library")
}

const SOURCE: &str = "
#[corvelmanta_copy::corvelmanta(Send)]
pub trait CopyRejects {}

#[corvelmanta::corvelmanta(Send)]
pub trait OriginalRejects {}

#[corvelmanta_copy::corvelmanta]
pub trait ByCopy {
    async fn copy(&self) -> u8;
}

#[corvelmanta::corvelmanta]
pub trait ByOriginal {
    async fn original(&self) -> u8;
}

pub struct Both;

#[corvelmanta::corvelmanta]
impl ByOriginal for Both {
    async fn original(&self) -> u8 {
        1
    }
}

#[corvelmanta_copy::corvelmanta]
impl ByCopy for Both {
    async fn copy(&self) -> u8 {
        2
    }
}

pub fn through_dyn(a: &dyn ByOriginal, b: &dyn ByCopy) {
    let _ = (a.original(), b.copy());
}
";

#[test]
fn two_builds_of_the_engine_in_one_compiler() {
    let scratch = Scratch::new("two-engines");
    let copy = build_copy(scratch.path());
    let original = macro_library();
    let compiled = compile(
        scratch.path(),
        "both",
        SOURCE,
        &[
            ("corvelmanta", original.as_path()),
            ("corvelmanta_copy", copy.as_path()),
        ],
        &[],
    );
    let stderr = &compiled.stderr;
    assert!(!compiled.crashed(), "{}", compiled.summary());
    // Exactly the two rejected arguments, each in its own library's words,
    // in source order; everything else expanded and type-checked.
    let copy_at = stderr.find(&format!("error: {}", COPY_ARGS_ERROR));
    let original_at = stderr.find(&format!("error: {}", ARGS_ERROR));
    assert!(
        matches!((copy_at, original_at), (Some(c), Some(o)) if c < o),
        "{}",
        stderr
    );
    let errors = stderr.lines().filter(|line| line.starts_with("error")).count();
    assert_eq!(errors, 3, "two errors and the summary expected:\n{}", stderr);
}
