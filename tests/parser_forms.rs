//! Rare forms that the compiler takes, inside annotated traits and impls:
//! the macro must read them too (its parser once refused them).
//!
//! `Fn::(A) -> B` (`::` before the parenthesized arguments), a tuple index
//! followed by a dot and a space or a line break (`s.1. len()`, which the
//! lexer reads with the literal `1.`), here compiled with the test and run;
//! `&self:` (a `:` with no type after a shorthand receiver, which newer
//! compilers take) and the obsolete `&lo ... hi` range pattern of the 2018
//! edition compiled by the compiler at test time: whatever it compiles with
//! an identity attribute, it must compile with ours.

mod common;
mod compiler;

use common::block_on;
use compiler::{compile_in_edition, identity_macro, macro_library, Scratch};
use corvelmanta::corvelmanta;

#[corvelmanta]
trait Forms {
    async fn apply(&self, f: &(dyn Fn::(u8) -> u8 + Sync), x: u8) -> u8;

    async fn call<F: Fn::() -> u8 + Send>(&self, f: F) -> u8 {
        f()
    }

    async fn lengths(&self, s: (u8, Vec<u8>)) -> usize;
}

struct Impl;

#[corvelmanta]
impl Forms for Impl {
    async fn apply(&self, f: &(dyn Fn::(u8) -> u8 + Sync), x: u8) -> u8 {
        f(x)
    }

    async fn lengths(&self, s: (u8, Vec<u8>)) -> usize {
        let n = s.1. len();
        n + s.1.
            iter()
            .count()
    }
}

#[test]
fn forms_compile_and_run() {
    let double = |x: u8| x * 2;
    assert_eq!(block_on(Impl.apply(&double, 4)), 8);
    assert_eq!(block_on(Impl.call(|| 7)), 7);
    assert_eq!(block_on(Impl.lengths((0, vec![1, 2, 3]))), 6);
}

/// Each source compiles with the macro whenever it compiles with an
/// identity attribute in its place.
#[test]
fn forms_of_some_compilers_and_editions() {
    let cases = [
        (
            "2021",
            "receiver_colon",
            "use corvelmanta::corvelmanta;\n\
             #[corvelmanta]\n\
             pub trait T { async fn f(&self:) -> u8; async fn g(&mut self:, x: u8) -> u8; }\n\
             pub struct S(u8);\n\
             #[corvelmanta]\n\
             impl T for S {\n\
                 async fn f(&self:) -> u8 { self.0 }\n\
                 async fn g(&mut self:, x: u8) -> u8 { self.0 + x }\n\
             }\n",
        ),
        (
            "2018",
            "obsolete_range",
            "#![allow(ellipsis_inclusive_range_patterns)]\n\
             use corvelmanta::corvelmanta;\n\
             #[corvelmanta]\n\
             pub trait T { async fn digit(&self, c: &u8) -> bool { match c { &0 ... 9 => true, _ => false } } }\n",
        ),
    ];
    let scratch = Scratch::new("parser-forms");
    let identity = identity_macro(scratch.path());
    let ours = macro_library();
    for (edition, name, source) in cases {
        let baseline = compile_in_edition(
            scratch.path(),
            name,
            source,
            edition,
            &[("corvelmanta", &identity)],
            &[],
        );
        if !baseline.succeeded() {
            // A compiler older than the form (Rust 1.63 has no `&self:`) or
            // than `async fn` in traits: nothing to compare.
            continue;
        }
        let expanded =
            compile_in_edition(scratch.path(), name, source, edition, &[("corvelmanta", &ours)], &[]);
        assert!(expanded.succeeded(), "{}: {}", name, expanded.summary());
    }
}
