//! Signatures of `async fn`: lifetimes, generic methods, `impl Trait`
//! arguments, patterns in parameters, `#[cfg]` on parameters, explicit `()`,
//! early `return` and `?`.

// `#[cfg(all())]` is the parameter attribute that keeps its parameter.
#![allow(clippy::non_minimal_cfg)]

mod common;

use std::fmt::Display;
use std::num::ParseIntError;

use common::{block_on, yield_now};
use corvelmanta::corvelmanta;

pub struct Words<'w>(pub &'w [&'w str]);

// Elided, `'_`, function-named and trait-named lifetimes in parameters.
#[corvelmanta]
pub trait Text<'a>: Send + Sync {
    async fn first_word(&self, text: &str) -> String;
    async fn longest<'x>(&self, a: &'x str, b: &'x str) -> &'x str;
    async fn count(&self, parts: &[&'_ str], words: Words<'_>) -> usize;
    async fn stored(&self, text: &'a str) -> &'a str;
    async fn prefixed(&self, text: &'a str) -> String {
        let stored = self.stored(text).await;
        format!("{}{}", self.first_word(stored).await, stored.len())
    }
}

pub struct Doc<'a> {
    title: &'a str,
}

#[corvelmanta]
impl<'a> Text<'a> for Doc<'a> {
    async fn first_word(&self, text: &str) -> String {
        yield_now().await;
        text.split_whitespace().next().unwrap_or("").to_string()
    }

    async fn longest<'x>(&self, a: &'x str, b: &'x str) -> &'x str {
        yield_now().await;
        if b.len() > a.len() {
            b
        } else {
            a
        }
    }

    async fn count(&self, parts: &[&'_ str], words: Words<'_>) -> usize {
        yield_now().await;
        parts.len() + words.0.len()
    }

    async fn stored(&self, text: &'a str) -> &'a str {
        yield_now().await;
        if text.is_empty() {
            self.title
        } else {
            text
        }
    }
}

#[test]
fn lifetimes_in_parameters() {
    let title = String::from("the title");
    let text = String::from("some text");
    let doc: Box<dyn Text<'_>> = Box::new(Doc { title: &title });
    assert_eq!(block_on(doc.first_word("hello world")), "hello");
    let (a, b) = (String::from("ab"), String::from("abc"));
    assert_eq!(block_on(doc.longest(&a, &b)), "abc");
    let list = ["x", "y"];
    assert_eq!(block_on(doc.count(&["p"], Words(&list))), 3);
    assert_eq!(block_on(doc.stored(&text)), "some text");
    assert_eq!(block_on(doc.stored("")), "the title");
    assert_eq!(block_on(doc.prefixed("")), "the9");
}

// Generic methods: bounds inline and in where clauses, lifetime and const
// parameters, and `impl Trait` arguments. A trait with generic methods has no
// `dyn` form, so it is used generically.
#[corvelmanta]
pub trait Store: Sync {
    async fn put<T: ToString + Send>(&self, value: T) -> String;
    async fn sum<I>(&self, items: I) -> u32
    where
        I: IntoIterator<Item = u32> + Send;
    async fn pick<'s, S: AsRef<str> + Send + Sync + ?Sized>(&self, s: &'s S, n: usize) -> &'s str
    where
        's: 's;
    async fn zeros<const N: usize>(&self) -> [u8; N];
    async fn call(&self, f: impl Fn() -> u8 + Send) -> u8;
    async fn show(&self, value: &(impl Display + Sync)) -> String;
    async fn joined<T>(&self, items: Vec<T>) -> String
    where
        T: Display + Send,
    {
        let mut out = String::new();
        for item in items {
            yield_now().await;
            let text = item.to_string();
            out.push_str(&self.put(text).await);
        }
        out
    }
}

pub struct Memory;

#[corvelmanta]
impl Store for Memory {
    async fn put<T: ToString + Send>(&self, value: T) -> String {
        yield_now().await;
        format!("[{}]", value.to_string())
    }

    async fn sum<I>(&self, items: I) -> u32
    where
        I: IntoIterator<Item = u32> + Send,
    {
        yield_now().await;
        items.into_iter().sum()
    }

    async fn pick<'s, S: AsRef<str> + Send + Sync + ?Sized>(&self, s: &'s S, n: usize) -> &'s str
    where
        's: 's,
    {
        yield_now().await;
        &s.as_ref()[..n]
    }

    async fn zeros<const N: usize>(&self) -> [u8; N] {
        [0; N]
    }

    async fn call(&self, f: impl Fn() -> u8 + Send) -> u8 {
        yield_now().await;
        f() + 1
    }

    async fn show(&self, value: &(impl Display + Sync)) -> String {
        yield_now().await;
        format!("<{}>", value)
    }
}

fn use_generically<S: Store>(store: &S) {
    assert_eq!(block_on(store.put('c')), "[c]");
    assert_eq!(block_on(store.sum([4, 5])), 9);
    assert_eq!(block_on(store.pick("abcdef", 3)), "abc");
    assert_eq!(block_on(store.zeros::<3>()), [0, 0, 0]);
    let captured = 41;
    assert_eq!(block_on(store.call(move || captured)), 42);
    assert_eq!(block_on(store.show(&2.5)), "<2.5>");
    assert_eq!(block_on(store.joined(vec![1, 2])), "[1][2]");
}

#[test]
fn generic_methods_and_impl_trait_arguments() {
    use_generically(&Memory);
}

pub struct Point {
    pub x: i32,
    pub y: i32,
}

// Parameter patterns. The trait declares plain names; the impl and the
// default body destructure, and the declaration of `declared` holds the
// patterns that a body-less function may not have in plain Rust.
#[corvelmanta]
pub trait Shapes: Sync {
    async fn area(
        &self,
        corner: (i32, i32),
        p: Point,
        ignored: u8,
        scale: i32,
        name: String,
    ) -> String;
    async fn declared(&self, (a, b): (i32, i32), _: u8) -> i32;
    async fn swapped(&self, (mut a, b): (i32, i32), Point { x, y: ref height }: Point) -> i32 {
        a -= b;
        yield_now().await;
        a * 100 + x * 10 + height
    }
}

pub struct Plane;

#[corvelmanta]
impl Shapes for Plane {
    async fn area(
        &self,
        (w, h): (i32, i32),
        Point { x, y }: Point,
        _: u8,
        mut scale: i32,
        ref name: String,
    ) -> String {
        scale += 1;
        yield_now().await;
        format!("{} {}", name, (w * h + x + y) * scale)
    }

    async fn declared(&self, (a, b): (i32, i32), _: u8) -> i32 {
        a - b
    }
}

#[test]
fn patterns_in_parameters() {
    let plane: &dyn Shapes = &Plane;
    let area = block_on(plane.area((2, 3), Point { x: 1, y: 1 }, 0, 1, String::from("a")));
    assert_eq!(area, "a 16");
    assert_eq!(block_on(plane.declared((5, 2), 9)), 3);
    assert_eq!(block_on(plane.swapped((5, 2), Point { x: 1, y: 4 })), 314);
}

// `#[cfg]` on parameters: `any()` is false and removes the parameter from the
// signature and from the statements that move it into the future; `all()`
// is true and keeps it.
#[corvelmanta]
pub trait Configured: Sync {
    async fn pick(&self, #[cfg(any())] removed: u8, #[cfg(all())] kept: u8) -> u8;
    async fn pick_default(&self, #[cfg(any())] removed: u8, #[cfg(all())] kept: u8) -> u8 {
        #[cfg(any())]
        let kept = removed;
        kept * 2
    }
}

pub struct Config;

#[corvelmanta]
impl Configured for Config {
    async fn pick(&self, #[cfg(any())] removed: u8, #[cfg(all())] kept: u8) -> u8 {
        #[cfg(any())]
        let kept = removed;
        yield_now().await;
        kept
    }
}

#[test]
fn cfg_on_parameters() {
    let config: &dyn Configured = &Config;
    assert_eq!(block_on(config.pick(4)), 4);
    assert_eq!(block_on(config.pick_default(4)), 8);
}

#[derive(Debug, PartialEq)]
pub enum Error {
    Empty,
    Parse(ParseIntError),
}

impl From<ParseIntError> for Error {
    fn from(err: ParseIntError) -> Error {
        Error::Parse(err)
    }
}

// Early `return`, `?`, and an explicit `-> ()`.
#[corvelmanta]
pub trait Parser: Send + Sync {
    async fn parse(&self, text: &str) -> Result<u32, Error>;
    async fn parse_twice(&self, a: &str, b: &str) -> Result<u32, Error> {
        let first = self.parse(a).await?;
        if first == 0 {
            return Ok(0);
        }
        Ok(first + self.parse(b).await?)
    }
    async fn reset(&mut self) -> ();
    async fn first_even(&self, values: Vec<u32>) -> Option<u32> {
        for value in values {
            yield_now().await;
            if value % 2 == 0 {
                return Some(value);
            }
        }
        None
    }
}

pub struct Decimal {
    calls: u32,
}

#[corvelmanta]
impl Parser for Decimal {
    async fn parse(&self, text: &str) -> Result<u32, Error> {
        if text.is_empty() {
            return Err(Error::Empty);
        }
        yield_now().await;
        Ok(text.trim().parse::<u32>()? + self.calls)
    }

    async fn reset(&mut self) -> () {
        if self.calls == 0 {
            return;
        }
        yield_now().await;
        self.calls = 0;
    }
}

#[test]
fn early_return_and_question_mark() {
    let mut parser: Box<dyn Parser> = Box::new(Decimal { calls: 1 });
    assert_eq!(block_on(parser.parse(" 41 ")), Ok(42));
    assert_eq!(block_on(parser.parse("")), Err(Error::Empty));
    assert!(matches!(block_on(parser.parse("x")), Err(Error::Parse(_))));
    assert_eq!(block_on(parser.parse_twice("1", "2")), Ok(5));
    assert!(matches!(
        block_on(parser.parse_twice("1", "y")),
        Err(Error::Parse(_))
    ));
    let () = block_on(parser.reset());
    assert_eq!(block_on(parser.parse_twice("0", "y")), Ok(0));
    assert_eq!(block_on(parser.first_even(vec![1, 3, 4, 6])), Some(4));
    assert_eq!(block_on(parser.first_even(vec![1])), None);
}

// A return type naming an associated type that the impl defines as
// `impl Trait` (`type Fut = impl Future<Output = u8>;` and
// `async fn f(&self) -> Self::Fut`) is not tested: `impl Trait` in
// associated types is unstable (E0658) on the stable compiler, so no such
// impl compiles there, with the macro or without it.
