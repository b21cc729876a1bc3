//! An engine failure (an internal error: a bug) through the real compiler.
//! A debug build of the adapter makes the engine fail that way while
//! `CORVELMANTA_INTERNAL_ERROR_FOR_TEST` is set (src/entry/wire.h,
//! CM_RUN_FAIL_FOR_TEST); a release build never reads the variable. The
//! failure must be the compiler's report of a panicking attribute, with the
//! engine's message, at each annotated item, and the compiler must go on:
//! the crate's other errors are reported too.

mod compiler;

use compiler::{compile, macro_library, Scratch};

const SOURCE: &str = "use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait First {
    async fn f(&self);
}

pub fn mismatched() -> u8 {
    \"not a number\"
}

#[corvelmanta]
pub trait Second {
    async fn g(&self);
}
";

const MESSAGE: &str =
    "corvelmanta: internal error: failure asked for by CORVELMANTA_INTERNAL_ERROR_FOR_TEST";

#[test]
fn engine_failure_is_a_panicking_attribute_and_compilation_goes_on() {
    if !cfg!(debug_assertions) {
        // The macro library is a release build: it never fails on purpose.
        return;
    }
    let scratch = Scratch::new("engine-failure");
    let library = macro_library();
    let externs = [("corvelmanta", library.as_path())];

    let failed = compile(
        scratch.path(),
        "failing",
        SOURCE,
        &externs,
        &[("CORVELMANTA_INTERNAL_ERROR_FOR_TEST", "1")],
    );
    let stderr = &failed.stderr;
    assert_eq!(failed.code, Some(1), "{}", failed.summary());
    assert_eq!(
        stderr.matches("error: custom attribute panicked").count(),
        2,
        "{}",
        stderr
    );
    assert_eq!(
        stderr.matches(&format!("= help: message: {}", MESSAGE)).count(),
        2,
        "{}",
        stderr
    );
    assert!(stderr.contains("error[E0308]: mismatched types"), "{}", stderr);
    assert!(!stderr.contains("internal compiler error"), "{}", stderr);

    // Without the variable the same crate has only its own error.
    let normal = compile(scratch.path(), "normal", SOURCE, &externs, &[]);
    assert_eq!(normal.error_codes(), ["E0308"], "{}", normal.summary());
    assert!(!normal.stderr.contains("panicked"), "{}", normal.stderr);
}
