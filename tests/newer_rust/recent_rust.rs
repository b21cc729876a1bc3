//! Syntax newer than the oldest Rust the macro supports (1.63), around and
//! inside `async fn`: generic associated types and let-else (Rust 1.65),
//! `impl Trait` in trait return types and in a future's output (1.75), C
//! string literals (1.77), inline consts (1.79), `#[expect]` on parameters
//! (1.81), `&raw const` (1.82) and async closures (1.85). The rest of the
//! suite builds with Rust 1.63; this file needs 1.85.

#[path = "../common/mod.rs"]
mod common;

use std::ffi::CStr;

use common::{block_on, yield_now};
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Lender: Sync {
    type Item<'a>
    where
        Self: 'a;

    fn lend(&self) -> Self::Item<'_>;

    fn letters(&self) -> impl Iterator<Item = char>;

    async fn first_digit(&self, text: &str) -> u32 {
        let Some(first) = text.chars().next() else {
            return 0;
        };
        let Some(digit) = first.to_digit(10) else {
            return 99;
        };
        yield_now().await;
        digit
    }

    async fn name(&self) -> &'static CStr {
        yield_now().await;
        c"lender"
    }

    async fn doubled(&self, values: Vec<u32>) -> Vec<u32> {
        let double = async |x: u32| {
            yield_now().await;
            x * 2
        };
        let mut out = Vec::new();
        for value in values {
            out.push(double(value).await);
        }
        // A labelled block (1.65), an inline const (1.79), `&raw const` (1.82).
        let extra = 'block: {
            if out.is_empty() {
                break 'block const { 1 + 2 };
            }
            let first = &raw const out[0];
            unsafe { *first }
        };
        out.push(extra);
        out
    }

    // `impl Trait` in the future's output (1.75), with a default body and
    // without: the body does not spell the return type.
    async fn label(&self) -> impl std::fmt::Display {
        yield_now().await;
        "lender"
    }

    async fn shown(&self, n: u32) -> impl std::fmt::Display;
}

pub struct Words(Vec<String>);

#[corvelmanta]
impl Lender for Words {
    type Item<'a> = &'a str;

    fn lend(&self) -> &str {
        &self.0[0]
    }

    fn letters(&self) -> impl Iterator<Item = char> {
        self.0[0].chars()
    }

    async fn name(&self) -> &'static CStr {
        let Some(_) = self.0.first() else {
            return c"empty";
        };
        cr"words"
    }

    async fn shown(&self, n: u32) -> impl std::fmt::Display {
        yield_now().await;
        n + 1
    }
}

#[test]
fn newer_syntax_in_and_around_async_fns() {
    let words = Words(vec![String::from("ab")]);
    assert_eq!(words.lend(), "ab");
    assert_eq!(words.letters().collect::<String>(), "ab");
    assert_eq!(block_on(words.first_digit("7a")), 7);
    assert_eq!(block_on(words.first_digit("x")), 99);
    assert_eq!(block_on(words.first_digit("")), 0);
    assert_eq!(block_on(words.name()), c"words");
    assert_eq!(block_on(Words(Vec::new()).name()), c"empty");
    assert_eq!(block_on(words.doubled(vec![1, 2])), [2, 4, 2]);
    assert_eq!(block_on(words.doubled(Vec::new())), [3]);
    assert_eq!(block_on(words.label()).to_string(), "lender");
    assert_eq!(block_on(words.shown(1)).to_string(), "2");
}

// `#[expect(..)]` on a parameter (Rust 1.81) is met where the lint fires:
// on the binding the future makes, not on the parameter it moves.
#[corvelmanta]
pub trait Expecting: Sync {
    async fn expecting(
        &self,
        #[expect(unused_variables)] unused: u8,
        #[expect(unused_mut)] mut unmutated: u8,
        #[expect(non_snake_case)] camelCase: u8,
    ) -> u8 {
        unmutated + camelCase
    }
}

#[corvelmanta]
impl Expecting for Words {}

#[test]
fn expectations_on_parameters_are_met() {
    assert_eq!(block_on(Words(Vec::new()).expecting(1, 2, 3)), 5);
}
