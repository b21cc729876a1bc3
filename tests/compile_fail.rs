//! Compile-fail fixtures: every `tests/ui/NAME.rs` is compiled by rustc
//! against the macro library that cargo built for this test, and the
//! compiler's standard error, with paths normalised, must equal
//! `tests/ui/NAME.stderr`. `UPDATE_EXPECT=1` rewrites the `.stderr` files
//! instead; review their diff like code.
//!
//! Those files hold the messages of the compiler they were recorded with.
//! An older compiler words them otherwise, and sometimes reports other
//! things: its expectations are in `tests/ui/rust-1.NN/NAME.stderr`, used
//! when the directory for the running compiler's version exists (Rust 1.63's
//! does). To record another version, create its directory and run the test
//! with `UPDATE_EXPECT=1` and that compiler.
//!
//! The compiler is the one that built the library (`compiler::rustc`);
//! fixtures are compiled with the crate's edition.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

mod compiler;

use compiler::{macro_library, rustc, EDITION};

/// Where the expected output for `rustc` is: `ui/rust-1.NN` for Rust 1.NN
/// when that directory exists, else `ui` itself.
fn expectations(ui: &Path, rustc: &OsString) -> PathBuf {
    let version = Command::new(rustc)
        .arg("--version")
        .output()
        .map(|output| String::from_utf8_lossy(&output.stdout).into_owned())
        .unwrap_or_default();
    // `rustc 1.63.0 (...)` gives `1.63`.
    let number = version.split_whitespace().nth(1).unwrap_or("");
    let major_minor: Vec<&str> = number.split('.').take(2).collect();
    let dir = ui.join(format!("rust-{}", major_minor.join(".")));
    if major_minor.len() == 2 && dir.is_dir() {
        dir
    } else {
        ui.to_path_buf()
    }
}

/// Replaces what differs between machines and checkouts.
fn normalise(stderr: &str, replacements: &[(String, &str)]) -> String {
    let mut text = stderr.replace("\r\n", "\n");
    for (from, to) in replacements {
        if !from.is_empty() {
            text = text.replace(from.as_str(), to);
        }
    }
    text
}

#[test]
fn ui_fixtures() {
    let ui = Path::new(env!("CARGO_MANIFEST_DIR"))
        .join("tests")
        .join("ui");
    let library = macro_library();
    let rustc = rustc();
    let expected_dir = expectations(&ui, &rustc);
    let update = env::var_os("UPDATE_EXPECT").map_or(false, |v| v == "1");
    let out_dir = env::temp_dir().join(format!("corvelmanta-ui-{}", std::process::id()));
    fs::create_dir_all(&out_dir).expect("a temporary directory");

    let mut fixtures: Vec<PathBuf> = fs::read_dir(&ui)
        .expect("tests/ui")
        .map(|entry| entry.expect("directory entry").path())
        .filter(|path| path.extension().map_or(false, |e| e == "rs"))
        .collect();
    fixtures.sort();
    assert!(!fixtures.is_empty(), "no fixtures in {}", ui.display());

    let replacements = [
        (library.display().to_string(), "$LIBRARY"),
        (out_dir.display().to_string(), "$OUT"),
        (ui.display().to_string(), "$DIR"),
    ];
    let mut failures = Vec::new();
    for fixture in &fixtures {
        let name = fixture
            .file_stem()
            .and_then(|s| s.to_str())
            .expect("UTF-8 name");
        let mut extern_arg = OsString::from("corvelmanta=");
        extern_arg.push(library.as_os_str());
        let output = Command::new(&rustc)
            .current_dir(&ui)
            .args([
                "--edition",
                EDITION,
                "--crate-type",
                "lib",
                "--emit",
                "metadata",
            ])
            .args(["--color", "never", "--crate-name", name])
            .arg("--out-dir")
            .arg(&out_dir)
            .arg("--extern")
            .arg(extern_arg)
            .arg(format!("{}.rs", name))
            .output()
            .expect("rustc runs");
        let stderr = normalise(&String::from_utf8_lossy(&output.stderr), &replacements);
        if output.status.success() {
            failures.push(format!("{}: compiled, but must fail", name));
            continue;
        }
        let expected_path = expected_dir.join(format!("{}.stderr", name));
        if update {
            fs::write(&expected_path, &stderr).expect("writable .stderr");
            continue;
        }
        let expected = fs::read_to_string(&expected_path).unwrap_or_default();
        if expected != stderr {
            failures.push(format!(
                "{}: stderr differs from {} (UPDATE_EXPECT=1 rewrites it)\n\
                 --- expected\n{}\n--- got\n{}",
                name,
                expected_path.display(),
                expected,
                stderr
            ));
        }
    }
    let _ = fs::remove_dir_all(&out_dir);
    assert!(failures.is_empty(), "\n{}", failures.join("\n\n"));
}
