//! The macro through the real compiler on input as deep and as long as the
//! compiler itself takes: 1,000 nested parentheses, 500 nested blocks, a
//! 5,000-term `+` chain, a 5,000-call method chain and 5,000 statements in a
//! body compile; a type or a pattern nested 1,000 deep is the compiler's own
//! E0275. Each case is compiled twice, with the macro and with an identity
//! attribute built here, and the outcomes must be the same: compiled, or
//! the same error codes, never a panic or a crash. The sources are written
//! at test time.

mod compiler;

use std::thread;

use compiler::{compile, identity_macro, macro_library, Compiled, Scratch};

fn repeat(text: &str, n: usize) -> String {
    text.repeat(n)
}

/// An annotated trait whose async fn has `body` as its default body.
fn source(body: &str) -> String {
    format!(
        "use corvelmanta::corvelmanta;\n\
         #[corvelmanta]\n\
         pub trait Deep {{\n    async fn run(&self) -> u64 {{\n        {}\n    }}\n}}\n",
        body
    )
}

struct Case {
    name: &'static str,
    body: String,
    /// The error codes the compiler reports; empty when it compiles.
    errors: &'static [&'static str],
}

fn cases() -> Vec<Case> {
    let n = 1000;
    vec![
        Case {
            name: "parentheses",
            body: format!("{}1{}", repeat("(", n), repeat(")", n)),
            errors: &[],
        },
        Case {
            name: "blocks",
            body: format!("{}1{}", repeat("{ ", 500), repeat(" }", 500)),
            errors: &[],
        },
        Case {
            name: "plus_chain",
            body: format!("1{}", repeat(" + 1", 5000)),
            errors: &[],
        },
        Case {
            name: "method_chain",
            body: format!("0u64{}", repeat(".wrapping_add(1)", 5000)),
            errors: &[],
        },
        Case {
            name: "statements",
            body: format!("let mut x = 0u64; {}x", repeat("x += 1; ", 5000)),
            errors: &[],
        },
        Case {
            name: "type",
            body: format!(
                "let x: {}u64{} = None; let _ = x; 0",
                repeat("Option<", n),
                repeat(">", n)
            ),
            errors: &["E0275"],
        },
        Case {
            name: "pattern",
            body: format!(
                "let {}x{} = {}1u64{}; x",
                repeat("(", n),
                repeat(",)", n),
                repeat("(", n),
                repeat(",)", n)
            ),
            errors: &["E0275"],
        },
    ]
}

#[test]
fn deep_and_long_input_has_the_compilers_own_outcome() {
    let scratch = Scratch::new("compiler-limits");
    let dir = scratch.path();
    let ours = macro_library();
    let identity = identity_macro(dir);
    let cases = cases();
    let outcomes: Vec<(Compiled, Compiled)> = thread::scope(|scope| {
        let runs: Vec<_> = cases
            .iter()
            .map(|case| {
                let text = source(&case.body);
                let (ours, identity) = (&ours, &identity);
                scope.spawn(move || {
                    let with_ours = compile(
                        dir,
                        &format!("ours_{}", case.name),
                        &text,
                        &[("corvelmanta", ours.as_path())],
                        &[],
                    );
                    let with_identity = compile(
                        dir,
                        &format!("identity_{}", case.name),
                        &text,
                        &[("corvelmanta", identity.as_path())],
                        &[],
                    );
                    (with_ours, with_identity)
                })
            })
            .collect();
        runs.into_iter()
            .map(|run| run.join().expect("a compile thread"))
            .collect()
    });

    let mut failures = Vec::new();
    for (case, (ours, identity)) in cases.iter().zip(&outcomes) {
        let expected: Vec<String> = case.errors.iter().map(|e| e.to_string()).collect();
        if identity.crashed()
            || identity.succeeded() != expected.is_empty()
            || identity.error_codes() != expected
        {
            failures.push(format!(
                "{}: the identity macro's outcome is not the one known: {}",
                case.name,
                identity.summary()
            ));
        }
        if ours.crashed()
            || ours.succeeded() != identity.succeeded()
            || ours.error_codes() != identity.error_codes()
        {
            failures.push(format!(
                "{}: with the macro: {}\nwith the identity macro: {}",
                case.name,
                ours.summary(),
                identity.summary()
            ));
        }
    }
    assert!(failures.is_empty(), "\n{}", failures.join("\n\n"));
}
