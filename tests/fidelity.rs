//! Programs that compile as native `async fn` in traits, with no warning,
//! and must compile and run the same through the macro: callbacks whose
//! references are the callback's own, anonymous lifetimes in bounds, type
//! parameters of the trait in parameters, `self` in paths and format
//! strings, elided lifetimes in return types, lint attributes on parameters
//! and inside the item, `ref` bindings, a local named `__self`, `self` in
//! macro invocations that hold `fn`.
// Every warning is an error here (run-tests also builds with -D warnings;
// Rust 1.63 runs allow its `where_clauses_object_safety`, which fires on any
// default method with a `Self: Sync` bound of a trait used as `dyn`).
#![cfg_attr(corvelmanta_rust_1_77, deny(warnings))]

mod common;

use std::borrow::Cow;
use std::fmt;
use std::fmt::Display;
use std::fmt::Write as _;

use common::{block_on, yield_now};
use corvelmanta::corvelmanta;

pub const VERSION: &str = "1.2";

// Elided lifetimes inside function types are the function type's own: a
// callback takes references to the body's locals.
#[corvelmanta]
pub trait Callbacks: Sync {
    async fn pointer(&self, f: fn(&u8) -> &u8) -> u8;
    async fn boxed(&self, f: Box<dyn Fn(&str) -> &str + Send>) -> usize;
    async fn generic(&self, f: impl FnOnce(&str) -> &str + Send) -> usize;
    async fn borrowed(&self, f: &(dyn Fn(&u8) -> bool + Sync)) -> bool;
    async fn provided(&self, f: impl Fn(&str) -> usize + Send) -> usize {
        let local = String::from("four");
        yield_now().await;
        f(&local)
    }
}

pub struct Calls;

#[corvelmanta]
impl Callbacks for Calls {
    async fn pointer(&self, f: fn(&u8) -> &u8) -> u8 {
        let local = 5;
        yield_now().await;
        *f(&local)
    }

    async fn boxed(&self, f: Box<dyn Fn(&str) -> &str + Send>) -> usize {
        let local = String::from("abc");
        yield_now().await;
        f(&local).len()
    }

    async fn generic(&self, f: impl FnOnce(&str) -> &str + Send) -> usize {
        let local = String::from("abcd");
        f(&local).len()
    }

    async fn borrowed(&self, f: &(dyn Fn(&u8) -> bool + Sync)) -> bool {
        let local = 7;
        f(&local)
    }
}

fn same(x: &u8) -> &u8 {
    x
}

#[test]
fn callbacks_take_references_to_locals() {
    assert_eq!(block_on(Calls.pointer(same)), 5);
    assert_eq!(block_on(Calls.boxed(Box::new(|s| &s[1..]))), 2);
    assert_eq!(block_on(Calls.generic(|s| s)), 4);
    let limit = 6;
    assert!(block_on(Calls.borrowed(&|x| *x > limit)));
    assert_eq!(block_on(Calls.provided(|s| s.len())), 4);
}

// `'_` in the bounds of `dyn Trait` and `impl Trait` parameters.
#[corvelmanta]
pub trait Anonymous: Sync {
    async fn object(&self, x: Box<dyn Display + Send + '_>) -> String;
    async fn opaque(&self, x: impl Display + Send + '_) -> String;
}

#[corvelmanta]
impl Anonymous for Calls {
    async fn object(&self, x: Box<dyn Display + Send + '_>) -> String {
        yield_now().await;
        x.to_string()
    }

    async fn opaque(&self, x: impl Display + Send + '_) -> String {
        yield_now().await;
        x.to_string()
    }
}

struct Shown<'a>(&'a str);

impl Display for Shown<'_> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(self.0)
    }
}

#[test]
fn anonymous_lifetimes_in_bounds_borrow_from_the_caller() {
    let text = String::from("borrowed");
    assert_eq!(block_on(Calls.object(Box::new(Shown(&text)))), "borrowed");
    assert_eq!(block_on(Calls.opaque(Shown(&text))), "borrowed");
}

// Type parameters of the trait and of the impl in parameters outlive the
// future; an impl asks no more of them than the trait.
#[corvelmanta]
pub trait Sink<T: Send> {
    async fn push(&self, t: T) -> usize;
    async fn push_twice(&self, t: T) -> usize
    where
        T: Clone + 'static,
        Self: Sync,
    {
        let again = t.clone();
        self.push(t).await + self.push(again).await
    }
}

pub struct Counter;

#[corvelmanta]
impl Sink<u8> for Counter {
    async fn push(&self, t: u8) -> usize {
        usize::from(t)
    }
}

#[corvelmanta]
impl<T: Send> Sink<Vec<T>> for Counter {
    async fn push(&self, t: Vec<T>) -> usize {
        yield_now().await;
        t.len()
    }
}

pub struct Wrap<T>(pub T);

#[corvelmanta]
impl<T: Send + Sync> Sink<T> for Wrap<T> {
    async fn push(&self, t: T) -> usize {
        let held = t;
        yield_now().await;
        drop(held);
        1
    }
}

#[test]
fn type_parameters_in_parameters() {
    assert_eq!(block_on(Sink::<u8>::push(&Counter, 3)), 3);
    assert_eq!(block_on(Counter.push(vec![1, 2])), 2);
    assert_eq!(block_on(Counter.push_twice(vec!['a'])), 2);
    assert_eq!(block_on(Wrap(0u16).push(5)), 1);
    let dynamic: &dyn Sink<String> = &Wrap(String::new());
    assert_eq!(block_on(dynamic.push(String::from("x"))), 1);
}

// `self` in macros: a path stays a path, format strings name the receiver.
#[derive(Debug, Clone, PartialEq)]
pub struct Named(String);

impl Display for Named {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.pad(&self.0)
    }
}

#[corvelmanta]
pub trait Show: Display + fmt::Debug + Send + Sized {
    async fn by_value(self) -> String {
        yield_now().await;
        format!("{self} {self:?} {}", self::VERSION)
    }
    async fn by_mut(&mut self) -> String;
    async fn boxed(self: Box<Self>) -> String;
}

#[corvelmanta]
impl Show for Named {
    async fn by_mut(&mut self) -> String {
        let mut out = String::new();
        write!(out, "{self}|{self:>4}|{{self}}").unwrap();
        assert!(!self.0.is_empty(), "{self} is empty");
        assert_eq!(self.0.len(), 2, "{self:?} has another length");
        println!("{self}");
        self.0.push('!');
        out
    }

    async fn boxed(self: Box<Self>) -> String {
        let version = self::VERSION;
        let nested = vec![format!("{self}{version}")];
        nested.concat()
    }
}

#[test]
fn self_in_paths_and_format_strings() {
    assert_eq!(block_on(Named("ab".into()).by_value()), "ab Named(\"ab\") 1.2");
    let mut named = Named("cd".into());
    assert_eq!(block_on(named.by_mut()), "cd|  cd|{self}");
    assert_eq!(named.0, "cd!");
    assert_eq!(block_on(Box::new(Named("ef".into())).boxed()), "ef1.2");
}

// Elided lifetimes in return types, beside a receiver whose lifetime the
// rewrite names: no `mismatched_lifetime_syntaxes` (denied above).
pub struct Guard<'a>(&'a mut Vec<u8>);

#[corvelmanta]
pub trait Borrowing: Send + Sync {
    async fn name(&self) -> &str;
    async fn first(&self) -> Option<&str>;
    async fn cow(&self) -> Cow<'_, str>;
    async fn guard(&mut self) -> Guard<'_>;
    async fn longest<'a>(&'a self, other: &'a str) -> &'a str {
        let name = self.name().await;
        if other.len() > name.len() {
            other
        } else {
            name
        }
    }
}

pub struct Store(String, Vec<u8>);

#[corvelmanta]
impl Borrowing for Store {
    async fn name(&self) -> &str {
        &self.0
    }
    async fn first(&self) -> Option<&str> {
        self.0.split(' ').next()
    }
    async fn cow(&self) -> Cow<'_, str> {
        Cow::Borrowed(&self.0)
    }
    async fn guard(&mut self) -> Guard<'_> {
        Guard(&mut self.1)
    }
}

#[test]
fn elided_lifetimes_in_return_types() {
    let mut store = Store("one two".into(), vec![]);
    assert_eq!(block_on(store.name()), "one two");
    assert_eq!(block_on(store.first()), Some("one"));
    assert_eq!(block_on(store.cow()), "one two");
    assert_eq!(block_on(store.longest("three four")), "three four");
    block_on(store.guard()).0.push(1);
    assert_eq!(store.1, [1]);
}

// Lint attributes on parameters reach the bindings the body sees; inner
// attributes of the item keep their lint levels.
#[corvelmanta]
pub trait Quiet: Sync {
    #![allow(clippy::needless_arbitrary_self_type)]

    async fn quiet(
        &self,
        #[allow(unused_variables)] unused: u8,
        #[allow(unused_mut)] mut unmutated: u8,
        #[allow(non_snake_case)] camelCase: u8,
        #[allow(unused_variables)] (a, b): (u8, u8),
    ) -> u8 {
        unmutated + camelCase + a
    }
}

pub struct Loud;

#[corvelmanta]
impl Quiet for Loud {
    #![allow(unused_variables)]

    async fn quiet(&self, never: u8, also: u8, camel: u8, (c, d): (u8, u8)) -> u8 {
        0
    }
}

#[test]
fn lint_attributes_apply_to_the_bindings() {
    struct Default;
    #[corvelmanta]
    impl Quiet for Default {}
    assert_eq!(block_on(Default.quiet(1, 2, 3, (4, 5))), 9);
    assert_eq!(block_on(Loud.quiet(1, 2, 3, (4, 5))), 0);
}

// `ref` and `ref mut` bindings of by-value parameters bind as written;
// a local named `__self` is the user's own.
pub struct Byte(u8);

#[corvelmanta]
pub trait Refs: Send {
    async fn read(&self, ref r: u8) -> u8 {
        let p: &u8 = r;
        *p + 1
    }
    async fn bump(&mut self, ref mut m: u8) -> u8 {
        let p: &mut u8 = m;
        *p += 1;
        *m
    }
    async fn names(&self) -> u8;
}

#[corvelmanta]
impl Refs for Byte {
    async fn names(&self) -> u8 {
        let __self = 40;
        self.0 + __self
    }
}

#[test]
fn ref_bindings_and_user_names() {
    let mut c = Byte(2);
    assert_eq!(block_on(c.read(1)), 2);
    assert_eq!(block_on(c.bump(4)), 5);
    assert_eq!(block_on(c.names()), 42);
}

// A macro invocation that holds `fn` names the receiver outside the function
// items among its tokens: a function pointer type is no item, and the `self`
// of an item is the item's own.
macro_rules! with_items {
    ([$($item:item)*] $e:expr) => {{
        $($item)*
        $e
    }};
}

fn double(x: u8) -> u8 {
    x * 2
}

#[corvelmanta]
pub trait Pointers: Send {
    fn apply(&self, f: fn(u8) -> u8) -> u8;

    async fn by_mut(&mut self) -> u8 {
        assert_eq!(self.apply(double as fn(u8) -> u8), 6);
        with_items!(
            [
                struct Local(u8);
                impl Local {
                    fn get(&self) -> u8 {
                        self.0 + 1
                    }
                }
            ]
            Local(self.apply(double)).get()
        )
    }

    async fn boxed(self: Box<Self>) -> Vec<u8> {
        vec![self.apply(double as fn(u8) -> u8)]
    }
}

#[corvelmanta]
impl Pointers for Byte {
    fn apply(&self, f: fn(u8) -> u8) -> u8 {
        f(self.0)
    }
}

#[test]
fn self_beside_fn_in_macros() {
    assert_eq!(block_on(Byte(3).by_mut()), 7);
    assert_eq!(block_on(Box::new(Byte(3)).boxed()), [6]);
}
