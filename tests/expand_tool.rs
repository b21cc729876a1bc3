//! `corvelmanta-expand` as a user runs it: the binary cargo built for this
//! package, on files and on standard input. Its exit status is 0 when every
//! item expanded, 1 when an item (or the file) has an error, 2 on bad usage
//! or input that cannot be read; errors go to standard error in the
//! compiler's layout while standard output keeps the compile-error tokens in
//! the item's place. `--no-fmt` keeps rustfmt out of it.

use std::env;
use std::fs;
use std::io::Write;
use std::path::PathBuf;
use std::process::{Command, Output, Stdio};

const TOOL: &str = env!("CARGO_BIN_EXE_corvelmanta-expand");

/// Runs the tool with `args`, feeding `stdin` to it.
fn run(args: &[&str], stdin: &str) -> Output {
    run_command(Command::new(TOOL).args(args), stdin)
}

fn run_command(command: &mut Command, stdin: &str) -> Output {
    let mut child = command
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .expect("the tool runs");
    child
        .stdin
        .take()
        .expect("a pipe")
        .write_all(stdin.as_bytes())
        .expect("the tool reads its input");
    child.wait_with_output().expect("the tool finishes")
}

fn text(bytes: &[u8]) -> String {
    String::from_utf8_lossy(bytes).into_owned()
}

/// A file in a directory of this test's own, removed at the end of the test.
struct TempFile(PathBuf);

impl TempFile {
    fn new(name: &str, contents: &str) -> TempFile {
        let dir = env::temp_dir().join(format!("corvelmanta-expand-test-{}", std::process::id()));
        fs::create_dir_all(&dir).expect("a temporary directory");
        let path = dir.join(name);
        fs::write(&path, contents).expect("a writable file");
        TempFile(path)
    }

    fn path(&self) -> &str {
        self.0.to_str().expect("a UTF-8 path")
    }
}

impl Drop for TempFile {
    fn drop(&mut self) {
        let _ = fs::remove_file(&self.0);
    }
}

// A trait that expands, an inherent impl (an error at the attribute) in an
// inline module indented by a tab, and an impl whose `é` shows that carets
// count characters, not bytes.
const MIXED: &str = "#[corvelmanta]
pub trait Good {
    async fn f(&self) -> u8;
}

mod inner {
\t#[corvelmanta(Send)] impl S {}
}

pub const AFTER: u8 = 1; /* é */ #[corvelmanta] struct Wrong;
";

#[test]
fn errors_are_reported_like_the_compiler_and_replaced_by_compile_error() {
    let file = TempFile::new("mixed.rs", MIXED);
    let output = run(&["--no-fmt", file.path()], "");
    assert_eq!(output.status.code(), Some(1), "{}", text(&output.stderr));

    let expected_stderr = format!(
        "error: expected #[corvelmanta] or #[corvelmanta(?Send)]
 --> {path}:7:2
  |
7 |     #[corvelmanta(Send)] impl S {{}}
  |     ^^^^^^^^^^^^^^^^^^^^
error: expected one of: `unsafe`, `pub`, `trait`, `impl`
  --> {path}:10:49
   |
10 | pub const AFTER: u8 = 1; /* é */ #[corvelmanta] struct Wrong;
   |                                                 ^^^^^^
",
        path = file.path()
    );
    assert_eq!(text(&output.stderr), expected_stderr);

    // Each rejected item is replaced, in its place, by its error alone.
    let stdout = text(&output.stdout);
    let expanded = stdout
        .find("fn f < 'life0 , 'corvelmanta >")
        .expect("the good trait expanded");
    let first_error = stdout
        .find("mod inner { :: core :: compile_error ! { \"expected #[corvelmanta] or #[corvelmanta(?Send)]\" } }")
        .expect("the first error in the module");
    let second_error = stdout
        .find("pub const AFTER : u8 = 1 ; :: core :: compile_error ! { \"expected one of: `unsafe`, `pub`, `trait`, `impl`\" }")
        .expect("the second error after the constant");
    assert!(
        expanded < first_error && first_error < second_error,
        "{}",
        stdout
    );
    assert!(
        !stdout.contains("impl S") && !stdout.contains("Wrong"),
        "{}",
        stdout
    );
}

#[test]
fn standard_input_is_read_for_a_dash() {
    let good = run(
        &["--no-fmt", "-"],
        "#[corvelmanta::corvelmanta(?Send)]\ntrait T { async fn f(self); }\n",
    );
    assert_eq!(good.status.code(), Some(0), "{}", text(&good.stderr));
    assert_eq!(text(&good.stderr), "");
    // The path form of the attribute; `?Send` leaves `Send` out.
    assert_eq!(
        text(&good.stdout).trim_end(),
        "trait T { # [ must_use ] # [ allow ( clippy :: type_complexity , \
         clippy :: type_repetition_in_bounds ) ] fn f < 'corvelmanta > ( self ) -> \
         :: core :: pin :: Pin < Box < dyn :: core :: future :: Future < Output = ( ) > \
         + 'corvelmanta >> where Self : 'corvelmanta ; }"
    );

    let bad = run(&["--no-fmt", "-"], "\n#[corvelmanta]\nimpl S {}\n");
    assert_eq!(bad.status.code(), Some(1));
    assert_eq!(
        text(&bad.stderr),
        "error: expected a trait impl\n --> <stdin>:2:1\n  |\n2 | #[corvelmanta]\n  | ^^^^^^^^^^^^^^\n"
    );
    assert_eq!(
        text(&bad.stdout).trim_end(),
        ":: core :: compile_error ! { \"expected a trait impl\" }"
    );
}

// Annotated items wherever an item may stand: in a function body, a
// `const _` block, a module, a method body, a closure, and in the default
// body of an annotated trait, which only its expansion hands over. One of
// them is rejected, inside a function body.
const NESTED: &str = "fn main() {
    #[corvelmanta]
    trait InFn { async fn a(&self); }
}

const _: () = {
    #[corvelmanta]
    impl InFn for u8 { async fn a(&self) {} }
};

mod outer {
    mod inner {
        #[corvelmanta(?Send)]
        pub trait InMod { async fn b(&self); }
    }
}

impl S {
    fn method() {
        let _ = || {
            #[corvelmanta]
            trait InClosure { async fn c(self); }
        };
    }
}

#[corvelmanta]
trait Outer: Sync {
    async fn d(&self) {
        #[corvelmanta]
        trait InDefaultBody { async fn e(&self); }
    }
}

fn rejected() {
    #[corvelmanta]
    struct NotATrait;
}
";

#[test]
fn annotated_items_are_expanded_wherever_an_item_stands() {
    let output = run(&["--no-fmt", "-"], NESTED);
    assert_eq!(output.status.code(), Some(1), "{}", text(&output.stderr));
    assert_eq!(
        text(&output.stderr),
        "error: expected one of: `unsafe`, `pub`, `trait`, `impl`
  --> <stdin>:37:5
   |
37 |     struct NotATrait;
   |     ^^^^^^
"
    );
    let stdout = text(&output.stdout);
    assert!(!stdout.contains("async fn"), "{}", stdout);
    assert!(!stdout.contains("# [ corvelmanta"), "{}", stdout);
    for function in ["a", "b", "c", "d", "e"] {
        let expanded = format!("fn {} < ", function);
        assert!(stdout.contains(&expanded), "{}: {}", function, stdout);
    }
    // `?Send` reached the item it was written on, in the inner module.
    assert!(
        stdout.contains(
            "pub trait InMod { # [ must_use ] # [ allow ( clippy :: type_complexity , \
             clippy :: type_repetition_in_bounds ) ] fn b < 'life0 , 'corvelmanta > \
             ( & 'life0 self ) -> :: core :: pin :: Pin < Box < dyn :: core :: future :: \
             Future < Output = ( ) > + 'corvelmanta >>"
        ),
        "{}",
        stdout
    );
    assert!(
        stdout.contains(
            "fn rejected ( ) { :: core :: compile_error ! \
             { \"expected one of: `unsafe`, `pub`, `trait`, `impl`\" } }"
        ),
        "{}",
        stdout
    );
}

#[test]
fn without_rustfmt_the_output_is_unformatted_and_a_warning_says_so() {
    let input = "#[corvelmanta]\ntrait T { async fn f(&self); }\n";
    let no_path = env::temp_dir().join(format!(
        "corvelmanta-expand-test-empty-path-{}",
        std::process::id()
    ));
    fs::create_dir_all(&no_path).expect("a temporary directory");
    let output = run_command(Command::new(TOOL).arg("-").env("PATH", &no_path), input);
    let _ = fs::remove_dir(&no_path);
    assert_eq!(output.status.code(), Some(0), "{}", text(&output.stderr));
    assert_eq!(
        text(&output.stderr),
        "warning: rustfmt is not on the path: the output is not formatted\n"
    );
    assert_eq!(output.stdout, run(&["--no-fmt", "-"], input).stdout);
}

#[test]
fn a_file_that_does_not_parse_is_an_error_with_nothing_printed() {
    let output = run(&["--no-fmt", "-"], "fn main() {\n    let = 1;\n}\n");
    assert_eq!(output.status.code(), Some(1));
    assert_eq!(text(&output.stdout), "");
    let stderr = text(&output.stderr);
    assert!(
        stderr.ends_with(" --> <stdin>:2:9\n  |\n2 |     let = 1;\n  |         ^\n"),
        "{}",
        stderr
    );
}

#[test]
fn exit_status_two_for_bad_usage_and_unreadable_input() {
    let missing = env::temp_dir().join("corvelmanta-expand-test-no-such-file.rs");
    let missing = missing.to_str().expect("a UTF-8 path");
    let cases: [(&[&str], &str); 6] = [
        (&[], "corvelmanta-expand: no FILE given\n"),
        (
            &["--frobnicate", "x.rs"],
            "corvelmanta-expand: unknown option `--frobnicate`\n",
        ),
        (
            &["a.rs", "b.rs"],
            "corvelmanta-expand: only one FILE may be given\n",
        ),
        (
            &["--edition", "2020", "a.rs"],
            "corvelmanta-expand: unknown edition `2020`\n",
        ),
        (&[missing], "error: couldn't read `"),
        (&["--tokens", missing], "error: couldn't read `"),
    ];
    for (args, stderr_start) in cases {
        let output = run(args, "");
        assert_eq!(output.status.code(), Some(2), "{:?}", args);
        assert!(
            text(&output.stderr).starts_with(stderr_start),
            "{:?}: {}",
            args,
            text(&output.stderr)
        );
        assert_eq!(text(&output.stdout), "", "{:?}", args);
    }

    let version = run(&["--version"], "");
    assert_eq!(version.status.code(), Some(0));
    assert_eq!(
        text(&version.stdout),
        format!("corvelmanta-expand {}\n", env!("CARGO_PKG_VERSION"))
    );

    let help = run(&["--help"], "");
    assert_eq!(help.status.code(), Some(0));
    let usage = text(&help.stdout);
    assert!(usage.starts_with("usage: corvelmanta-expand "), "{}", usage);
    assert!(
        usage.contains("FILE may be - for standard input."),
        "{}",
        usage
    );
}

#[test]
fn send_markers_and_predicates_are_shown_expanded() {
    let out = run(
        &["--no-fmt", "-"],
        "#[corvelmanta(?Send if target_family = \"wasm\")]\n\
         trait T { async fn f(&self); #[corvelmanta(Sync)] async fn g(&self); }\n",
    );
    assert_eq!(out.status.code(), Some(0), "{}", text(&out.stderr));
    let shown = text(&out.stdout);
    // One `f` for each outcome of the predicate, as written; `g` is `Sync`.
    assert!(shown.contains("# [ cfg ( target_family = \"wasm\" ) ]"), "{}", shown);
    assert!(shown.contains("# [ cfg ( not ( target_family = \"wasm\" ) ) ]"), "{}", shown);
    assert_eq!(shown.matches("fn f <").count(), 2, "{}", shown);
    assert!(shown.contains(":: core :: marker :: Send + :: core :: marker :: Sync + 'corvelmanta"), "{}", shown);
    assert!(!shown.contains("corvelmanta ( Sync )"), "{}", shown);
}
