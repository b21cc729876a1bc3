//! `async fn` in traits that can be used as `dyn Trait`.
//!
//! Put `#[corvelmanta]` on a trait and on each of its impl blocks, and write
//! `async fn` in both. Every `async fn` becomes an ordinary `fn` that returns
//! a boxed future,
//!
//! ```text
//! ::core::pin::Pin<Box<dyn ::core::future::Future<Output = T> + ::core::marker::Send + 'corvelmanta>>
//! ```
//!
//! so the trait stays object safe: `Box<dyn Trait>`, `&dyn Trait` and
//! `Arc<dyn Trait>` work, and the futures can be spawned on a multi-threaded
//! executor. `#[corvelmanta(?Send)]` leaves out the `Send` bound, for the
//! whole item, for one method, or under a cfg predicate, and
//! `#[corvelmanta(Sync)]` adds `Sync`. The crate
//! has no Rust dependencies and works with any executor; the examples below
//! bring a ten-line one of their own.
//!
//! # Quick start
//!
//! ```
//! use std::collections::HashMap;
//!
//! use corvelmanta::corvelmanta;
//!
//! #[corvelmanta]
//! pub trait Store: Sync {
//!     async fn get(&self, key: &str) -> Option<String>;
//!
//!     async fn contains(&self, key: &str) -> bool {
//!         self.get(key).await.is_some()
//!     }
//! }
//!
//! struct Memory(HashMap<String, String>);
//!
//! #[corvelmanta]
//! impl Store for Memory {
//!     async fn get(&self, key: &str) -> Option<String> {
//!         self.0.get(key).cloned()
//!     }
//! }
//!
//! struct Empty;
//!
//! #[corvelmanta]
//! impl Store for Empty {
//!     async fn get(&self, _key: &str) -> Option<String> {
//!         None
//!     }
//! }
//!
//! # fn block_on<F: std::future::Future>(future: F) -> F::Output {
//! #     struct Unpark(std::thread::Thread);
//! #     impl std::task::Wake for Unpark {
//! #         fn wake(self: std::sync::Arc<Self>) { self.0.unpark() }
//! #     }
//! #     let waker = std::sync::Arc::new(Unpark(std::thread::current())).into();
//! #     let mut cx = std::task::Context::from_waker(&waker);
//! #     let mut future = Box::pin(future);
//! #     loop {
//! #         match std::future::Future::poll(future.as_mut(), &mut cx) {
//! #             std::task::Poll::Ready(output) => return output,
//! #             std::task::Poll::Pending => std::thread::park(),
//! #         }
//! #     }
//! # }
//! let stores: Vec<Box<dyn Store>> = vec![
//!     Box::new(Memory(HashMap::from([("a".to_string(), "1".to_string())]))),
//!     Box::new(Empty),
//! ];
//! let found: Vec<bool> = stores.iter().map(|s| block_on(s.contains("a"))).collect();
//! assert_eq!(found, [true, false]);
//! assert_eq!(block_on(stores[0].get("a")).as_deref(), Some("1"));
//! ```
//!
//! The attribute goes on the trait and on every impl of it: an impl without it
//! would have to spell out the boxed signatures by hand. Other items of the
//! trait and the impl (plain `fn`s, constants, associated types, macro calls)
//! are left as they are.
//!
//! # Futures that are not `Send`
//!
//! A future that holds an `Rc`, a `RefCell` borrow or another non-`Send` value
//! across an `.await` cannot be `Send`. `#[corvelmanta(?Send)]` makes every
//! future of the item `Pin<Box<dyn Future<Output = T> + 'corvelmanta>>`; write
//! it on the trait and on its impls alike, since the signatures must match.
//!
//! ```
//! use std::rc::Rc;
//!
//! use corvelmanta::corvelmanta;
//!
//! #[corvelmanta(?Send)]
//! pub trait Greet {
//!     async fn greet(&self, name: Rc<str>) -> String;
//! }
//!
//! struct English;
//!
//! #[corvelmanta(?Send)]
//! impl Greet for English {
//!     async fn greet(&self, name: Rc<str>) -> String {
//!         format!("hello, {}", name)
//!     }
//! }
//!
//! # fn block_on<F: std::future::Future>(future: F) -> F::Output {
//! #     struct Unpark(std::thread::Thread);
//! #     impl std::task::Wake for Unpark {
//! #         fn wake(self: std::sync::Arc<Self>) { self.0.unpark() }
//! #     }
//! #     let waker = std::sync::Arc::new(Unpark(std::thread::current())).into();
//! #     let mut cx = std::task::Context::from_waker(&waker);
//! #     let mut future = Box::pin(future);
//! #     loop {
//! #         match std::future::Future::poll(future.as_mut(), &mut cx) {
//! #             std::task::Poll::Ready(output) => return output,
//! #             std::task::Poll::Pending => std::thread::park(),
//! #         }
//! #     }
//! # }
//! let greeter: Box<dyn Greet> = Box::new(English);
//! assert_eq!(block_on(greeter.greet(Rc::from("you"))), "hello, you");
//! ```
//!
//! # `Send` where it is wanted
//!
//! **One method.** Inside a `#[corvelmanta]` trait or impl, a method may
//! carry `#[corvelmanta(?Send)]` (or `#[corvelmanta::corvelmanta(?Send)]`):
//! that method's future is not `Send`, and its default body asks no `Send` or
//! `Sync` of `Self`. In a `?Send` item, `#[corvelmanta(Send)]` makes one
//! method's future `Send`. The marker is removed; mark the same methods in
//! the trait and in its impls (where they differ, the compiler says the
//! signatures do not match).
//!
//! **Under a cfg predicate.** `#[corvelmanta(?Send if PREDICATE)]`, on the
//! item or on a method, where `PREDICATE` is anything `#[cfg(..)]` takes
//! (`target_family = "wasm"`, `feature = "local"`, `not(..)`, `any(..)`,
//! `all(..)`), is `?Send` where the predicate holds and `Send` where it does
//! not: each method is written once for each, under `#[cfg(PREDICATE)]` and
//! `#[cfg(not(PREDICATE))]`. On a method, `#[cfg_attr(PREDICATE,
//! corvelmanta(?Send))]` does the same.
//!
//! **`Sync` futures.** `#[corvelmanta(Sync)]`, on the item or on a method,
//! makes the futures `Send + Sync`, for a future stored in a `Sync` struct or
//! stream; a default body then asks of `Self` what makes its receiver `Send`
//! and `Sync` (`Self: Sync + Send` for `&self`). `?Send` and `Sync` together
//! are an error.
//!
//! ```
//! use std::rc::Rc;
//!
//! use corvelmanta::corvelmanta;
//!
//! #[corvelmanta(?Send if target_family = "wasm")]
//! pub trait Cache: Sync {
//!     async fn get(&self, key: u32) -> Option<u32>;
//!
//!     #[corvelmanta(?Send)]
//!     async fn local(&self) -> usize {
//!         let shared = Rc::new(self.get(1).await);
//!         Rc::strong_count(&shared)
//!     }
//!
//!     #[corvelmanta(Sync)]
//!     async fn stored(&self) -> u32;
//! }
//!
//! struct Memory;
//!
//! #[corvelmanta(?Send if target_family = "wasm")]
//! impl Cache for Memory {
//!     async fn get(&self, key: u32) -> Option<u32> {
//!         Some(key * 2)
//!     }
//!
//!     #[corvelmanta(Sync)]
//!     async fn stored(&self) -> u32 {
//!         7
//!     }
//! }
//!
//! fn assert_sync<T: Sync>(_: &T) {}
//!
//! # fn block_on<F: std::future::Future>(future: F) -> F::Output {
//! #     struct Unpark(std::thread::Thread);
//! #     impl std::task::Wake for Unpark {
//! #         fn wake(self: std::sync::Arc<Self>) { self.0.unpark() }
//! #     }
//! #     let waker = std::sync::Arc::new(Unpark(std::thread::current())).into();
//! #     let mut cx = std::task::Context::from_waker(&waker);
//! #     let mut future = Box::pin(future);
//! #     loop {
//! #         match std::future::Future::poll(future.as_mut(), &mut cx) {
//! #             std::task::Poll::Ready(output) => return output,
//! #             std::task::Poll::Pending => std::thread::park(),
//! #         }
//! #     }
//! # }
//! let cache: Box<dyn Cache + Send + Sync> = Box::new(Memory);
//! assert_eq!(block_on(cache.get(2)), Some(4));
//! assert_eq!(block_on(cache.local()), 1);
//! let stored = cache.stored();
//! assert_sync(&stored);
//! assert_eq!(block_on(stored), 7);
//! ```
//!
//! # Default bodies, and what they ask of `Self`
//!
//! An `async fn` of the trait may have a default body; impls that leave the
//! function out get it. The future of a default body holds the receiver, and
//! for the future to be `Send` the receiver must be: `&Self` is `Send` only
//! when `Self: Sync`, `&mut Self`, `Self` or `Box<Self>` only when
//! `Self: Send`, `Arc<Self>` only when `Self` is both. So the macro adds to the
//! function's where clause what makes the receiver `Send`, looking through
//! references, `Box`, `Pin` and `Arc`:
//!
//! | receiver of the default body | bound on `Self` |
//! |---|---|
//! | `&self`, `self: &Box<Self>`, `self: Pin<&Self>` | `Self: Sync` |
//! | `&mut self`, `self`, `self: Box<Self>`, `self: Pin<&mut Self>`, `self: Pin<Box<Self>>`, no receiver but `Self` used | `Self: Send` |
//! | `self: Arc<Self>`, `self: &Arc<Self>` | `Self: Sync + Send` |
//!
//! No bound makes `Rc<Self>` `Send`: a default body with `self: Rc<Self>` in a
//! trait whose futures are `Send` is the compiler's error "future cannot be
//! sent between threads safely" at the receiver (write `?Send`).
//! A bound that a supertrait already gives is left out, and `?Send` adds none.
//! The bounds matter for `dyn`: with `trait Store { .. }` the default
//! `contains(&self)` can be called only on `dyn Store + Sync`, while
//! `trait Store: Sync { .. }` (as above) makes it callable on every
//! `dyn Store`. Functions without a default body, and all functions of an
//! impl, get no such bound.
//!
//! ```
//! use corvelmanta::corvelmanta;
//!
//! #[corvelmanta]
//! pub trait Counter: Send {
//!     fn count(&mut self) -> &mut u32;
//!
//!     async fn bump(&mut self, by: u32) -> u32 {
//!         *self.count() += by;
//!         *self.count()
//!     }
//! }
//!
//! struct Clicks(u32);
//!
//! #[corvelmanta]
//! impl Counter for Clicks {
//!     fn count(&mut self) -> &mut u32 {
//!         &mut self.0
//!     }
//! }
//!
//! # fn block_on<F: std::future::Future>(future: F) -> F::Output {
//! #     struct Unpark(std::thread::Thread);
//! #     impl std::task::Wake for Unpark {
//! #         fn wake(self: std::sync::Arc<Self>) { self.0.unpark() }
//! #     }
//! #     let waker = std::sync::Arc::new(Unpark(std::thread::current())).into();
//! #     let mut cx = std::task::Context::from_waker(&waker);
//! #     let mut future = Box::pin(future);
//! #     loop {
//! #         match std::future::Future::poll(future.as_mut(), &mut cx) {
//! #             std::task::Poll::Ready(output) => return output,
//! #             std::task::Poll::Pending => std::thread::park(),
//! #         }
//! #     }
//! # }
//! let mut counter: Box<dyn Counter> = Box::new(Clicks(1));
//! assert_eq!(block_on(counter.bump(2)), 3);
//! assert_eq!(block_on(counter.bump(4)), 7);
//! ```
//!
//! # Lifetimes, generics and `impl Trait` arguments
//!
//! Every lifetime a parameter leaves to elision (the lifetime of a reference
//! written without one, and `'_` in a reference, in a generic argument or in
//! a bound such as `Box<dyn Display + '_>`) gets a name (`'life0`, `'life1`,
//! ..., none the signature already uses), and the future may borrow every
//! parameter for its whole life, `'corvelmanta`. Elided lifetimes inside a
//! function type (`fn(&str) -> &str`, `Box<dyn Fn(&str) -> &str>`,
//! `impl FnOnce(&u8)`) are that function type's own, as in any signature,
//! and stay as written: the callback still takes references to the body's
//! locals. Elided lifetimes of the return type get the name of the lifetime
//! elision gives them (the receiver's, or the one lifetime of the
//! parameters), so `async fn name(&self) -> &str` reads as written.
//!
//! Named lifetimes and type parameters of the function, and the lifetimes and
//! type parameters of the trait or impl that the parameters name, are kept and
//! required to outlive the future; an `impl Trait` parameter gets
//! `+ 'corvelmanta`. What the future holds must be `Send` (unless `?Send`), so
//! an `impl Trait` or generic parameter usually needs a `Send` bound.
//!
//! ```
//! use corvelmanta::corvelmanta;
//!
//! #[corvelmanta]
//! pub trait Text: Sync {
//!     async fn longer<'a>(&self, a: &'a str, b: &'a str) -> &'a str;
//!
//!     async fn total(&self, values: impl IntoIterator<Item = u32> + Send) -> u32
//!     where
//!         Self: Sized;
//! }
//!
//! struct Plain;
//!
//! #[corvelmanta]
//! impl Text for Plain {
//!     async fn longer<'a>(&self, a: &'a str, b: &'a str) -> &'a str {
//!         if b.len() > a.len() { b } else { a }
//!     }
//!
//!     async fn total(&self, values: impl IntoIterator<Item = u32> + Send) -> u32
//!     where
//!         Self: Sized,
//!     {
//!         values.into_iter().sum()
//!     }
//! }
//!
//! # fn block_on<F: std::future::Future>(future: F) -> F::Output {
//! #     struct Unpark(std::thread::Thread);
//! #     impl std::task::Wake for Unpark {
//! #         fn wake(self: std::sync::Arc<Self>) { self.0.unpark() }
//! #     }
//! #     let waker = std::sync::Arc::new(Unpark(std::thread::current())).into();
//! #     let mut cx = std::task::Context::from_waker(&waker);
//! #     let mut future = Box::pin(future);
//! #     loop {
//! #         match std::future::Future::poll(future.as_mut(), &mut cx) {
//! #             std::task::Poll::Ready(output) => return output,
//! #             std::task::Poll::Pending => std::thread::park(),
//! #         }
//! #     }
//! # }
//! let text: &dyn Text = &Plain;
//! assert_eq!(block_on(text.longer("ab", "abc")), "abc");
//! assert_eq!(block_on(Plain.total(vec![1, 2, 3])), 6);
//! ```
//!
//! An `impl Trait` parameter makes the function generic, as does a type
//! parameter (`async fn put<T: Send>(&self, value: T)`, which gets
//! `T: 'corvelmanta`). As for any generic method, the trait is then usable
//! as `dyn` only if that function says `where Self: Sized`, as `total` does;
//! it is called on the concrete types.
//!
//! # What one function becomes
//!
//! In an impl block,
//!
//! ```text
//! async fn get(&self, key: &str) -> Option<String> {
//!     self.0.get(key).cloned()
//! }
//! ```
//!
//! becomes
//!
//! ```text
//! #[allow(clippy::async_yields_async, clippy::diverging_sub_expression,
//!         clippy::let_unit_value, clippy::no_effect_underscore_binding,
//!         clippy::shadow_same, clippy::type_complexity,
//!         clippy::type_repetition_in_bounds, clippy::used_underscore_binding)]
//! fn get<'life0, 'life1, 'corvelmanta>(
//!     &'life0 self,
//!     key: &'life1 str,
//! ) -> ::core::pin::Pin<Box<
//!     dyn ::core::future::Future<Output = Option<String>> + ::core::marker::Send + 'corvelmanta,
//! >>
//! where
//!     'life0: 'corvelmanta,
//!     'life1: 'corvelmanta,
//!     Self: 'corvelmanta,
//! {
//!     Box::pin(async move {
//!         if let ::core::option::Option::Some(__ret) =
//!             ::core::option::Option::None::<Option<String>>
//!         {
//!             return __ret;
//!         }
//!         let __self = self;
//!         let __ret: Option<String> = { __self.0.get(key).cloned() };
//!         #[allow(unreachable_code)]
//!         __ret
//!     })
//! }
//! ```
//!
//! The body runs inside `async move`, with `self` renamed `__self` (a future
//! cannot hold a variable named `self`); each parameter that is not a
//! reference is moved into the future by a `let`, and a parameter written as a
//! pattern (`(a, b): (u8, u8)`, `_: u8`) is named `__arg1`, `__arg2`, ... in
//! the signature and destructured inside. The `if let` on `None` gives the
//! async block the declared return type, so that `return` and `?` in the body
//! are checked against it. In a trait the function also gets `#[must_use]`, and
//! a default body the `Self` bound described above.
//! `corvelmanta-expand` (see below) prints the expansion of a whole file.
//!
//! # Parameters and `self` in the body
//!
//! A parameter's `#[cfg(..)]` and its lint attributes (`allow`, `warn`,
//! `deny`, `forbid`, `expect`) apply to the `let` that moves it into the
//! future, which is the binding the body sees (but an `expect` of a Clippy
//! lint is an `allow` there: Clippy does not look at that generated `let`);
//! `ref` and `ref mut` bindings bind as written. An `#[expect(..)]` on an
//! `async fn`, in its body or on the trait or impl that holds it becomes
//! `#[allow(..)]`: some lints that fire on the body as written
//! (`clippy::needless_return` on its last statement, say) do not fire on
//! the rewritten one, and the expectation would be reported unfulfilled.
//! Inside the future the receiver is named `__self` in a way
//! no name of the user's can reach: a local of the body named `__self` is the
//! user's own. In macro invocations of the body, `self` is renamed too (not
//! `self::path`, which names the module, nor the `self` of a function item
//! among the macro's tokens, `fn name(&self) { .. }`, which is that
//! function's own), and in the format string of the
//! standard library's formatting macros (`format!`, `print!`, `println!`,
//! `eprint!`, `eprintln!`, `write!`, `writeln!`, `panic!`, `assert!`,
//! `assert_eq!`, `assert_ne!`, their `debug_` forms, `unreachable!`, `todo!`,
//! `unimplemented!`, `format_args!`), `{self}` and `{self:?}` name the
//! receiver.
//!
//! ```
//! use corvelmanta::corvelmanta;
//!
//! #[corvelmanta]
//! pub trait Show: std::fmt::Debug + Send {
//!     async fn show(self: Box<Self>, visit: impl Fn(&str) -> usize + Send) -> String {
//!         let local = format!("{self:?}");
//!         format!("{local} has {} bytes", visit(&local))
//!     }
//! }
//!
//! #[derive(Debug)]
//! struct Point(i32, i32);
//!
//! #[corvelmanta]
//! impl Show for Point {}
//!
//! # fn block_on<F: std::future::Future>(future: F) -> F::Output {
//! #     struct Unpark(std::thread::Thread);
//! #     impl std::task::Wake for Unpark {
//! #         fn wake(self: std::sync::Arc<Self>) { self.0.unpark() }
//! #     }
//! #     let waker = std::sync::Arc::new(Unpark(std::thread::current())).into();
//! #     let mut cx = std::task::Context::from_waker(&waker);
//! #     let mut future = Box::pin(future);
//! #     loop {
//! #         match std::future::Future::poll(future.as_mut(), &mut cx) {
//! #             std::task::Poll::Ready(output) => return output,
//! #             std::task::Poll::Pending => std::thread::park(),
//! #         }
//! #     }
//! # }
//! let shown = block_on(Box::new(Point(1, 2)).show(|s| s.len()));
//! assert_eq!(shown, "Point(1, 2) has 11 bytes");
//! ```
//!
//! # Known limits
//!
//! The macro rewrites tokens before the compiler knows any types, and a few
//! forms come out otherwise than natively. Each has a way around it.
//!
//! - **`self` in the format string of other macros.** Only the standard
//!   formatting macros are known to read their string as a format string.
//!   For any other macro (`log::info!`, `tracing::debug!`, `anyhow!`, ...),
//!   `"{self}"` names the receiver the future has moved (for `&self` that is
//!   the same reference, which works; for `self: Box<Self>` or `&mut self` it
//!   is a use after move). Pass it as an argument: `info!("{}", self)`.
//!   In edition 2018, `panic!("{self}")` with no further argument is not a
//!   format string natively (it prints `{self}`); through the macro it
//!   formats the receiver.
//!
//! - **A lifetime hidden in a return type** (`-> Guard` for a `Guard<'a>`, with
//!   `&self`) cannot be seen in the tokens, so it is not named; Rust 1.89 and
//!   newer warn about it, natively too, but the warning names `'life0`.
//!   Write `-> Guard<'_>`, which the compiler asks for anyway.
//!
//! - **`#[tracing::instrument]`** on a method: `tracing` recognises this
//!   expansion and instruments the future inside, so the method is traced as
//!   natively, except that parameters written as patterns (`(a, b): (u8, u8)`)
//!   are recorded under their positional names (`__arg1`), and `fields(..)` and
//!   `skip(..)` cannot name the pattern's bindings. Give such a parameter a
//!   name and destructure it in the body.
//!
//! - **Rust before 1.80** (1.63 among them) warns `where_clauses_object_safety`
//!   ("the trait cannot be made into an object") when a trait whose default
//!   bodies got a `Self: Sync` or `Self: Send` bound is used as `dyn`. The
//!   compiler checks that lint at the crate's level only, so no attribute the
//!   macro writes can silence it: add `#![allow(where_clauses_object_safety)]`
//!   to the crate, or give the trait the supertrait (`trait Store: Sync`),
//!   which removes the bound. Newer compilers accept the bound.
//!
//! # Errors
//!
//! The attribute accepts nothing, `?Send`, `Sync` or `?Send if PREDICATE`;
//! anything else is the error "expected #[corvelmanta] or
//! #[corvelmanta(?Send)]", but a predicate `#[cfg]` would refuse, reported at
//! its tokens, and `?Send` with `Sync`. A method's marker takes `Send` too,
//! and goes on an `async fn` only; a misplaced or malformed marker is an error
//! at the marker. The attribute goes on a trait or
//! on an impl of a trait; on an inherent impl the error is "expected a trait
//! impl", on any other item "expected one of: `unsafe`, `pub`, `trait`,
//! `impl`". An item that does not parse reports where it stopped. In each
//! case the item is replaced by the error alone.
//!
//! # `corvelmanta-expand`
//!
//! The package has one binary, which prints a Rust file with every
//! `#[corvelmanta]` item expanded, formatted by `rustfmt` when it is on the
//! path:
//!
//! ```text
//! cargo install --path .        # from a checkout of this crate
//! corvelmanta-expand src/lib.rs
//! corvelmanta-expand --no-fmt - < src/lib.rs
//! ```
//!
//! An item that the macro rejects is printed as the `compile_error!` the
//! compiler would see and reported on standard error like a compiler error.
//! The exit status is 0 when every item expanded, 1 when one gave an error and
//! 2 on bad usage or a file that cannot be read. `--help` lists the options.
//!
//! # Requirements
//!
//! Rust 1.63 or newer, and a C++17 compiler: the macro's engine is C++, which
//! the build script compiles with `c++` (or `g++`, or `clang++`, or `$CXX`,
//! with `$CXXFLAGS`).
//!

// This file is the adapter between the compiler and the C++ engine that does
// the work. It flattens the attribute's arguments and the annotated item into
// the engine's wire records, runs the engine, and rebuilds the engine's
// answer as a `TokenStream`. It knows no Rust syntax: it converts, calls and
// converts back.
//
// Every token tree the adapter reads, from the arguments first and then from
// the item, is numbered in pre-order; its number is its span id. The trees
// are kept in that order, so that the engine can ask for a span (or a whole
// unchanged tree) by id. Both conversions walk the streams with an explicit
// stack, never by recursion over nesting depth.

#![deny(unsafe_code)]

// The one place that talks to the engine's C interface.
#[allow(unsafe_code)]
mod wire;

use std::fmt::Write;
use std::panic;
use std::thread;

use proc_macro::{
    token_stream, Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree,
};

use crate::wire::{EngineOutput, Outcome, WireStream, WireToken};

/// The stack of the thread the engine runs on when the input is too deep for
/// the compiler's own. The engine walks deep input with explicit stacks, but
/// its recursive-descent parser, its printer and its visitors use the call
/// stack, up to the nesting limit it checks.
const ENGINE_STACK_BYTES: usize = 256 << 20;

/// Makes the `async fn`s of a trait, or of an impl of it, usable through
/// `dyn`.
///
/// Write `#[corvelmanta]` on the trait and on every impl of it, or
/// `#[corvelmanta(?Send)]` on all of them for futures that are not `Send`
/// (`#[corvelmanta(?Send if PREDICATE)]` where a cfg predicate holds,
/// `#[corvelmanta(Sync)]` for futures that are `Sync` too); a method may
/// carry the same marker for itself.
/// Each `async fn` becomes a `fn` returning
/// `Pin<Box<dyn Future<Output = T> + Send + 'corvelmanta>>`, whose body is
/// `Box::pin(async move { .. })`; everything else in the item is left as it
/// is. The [crate documentation](crate) shows the expansion, what a default
/// body asks of `Self`, and the known limits.
///
/// ```
/// use corvelmanta::corvelmanta;
///
/// #[corvelmanta]
/// trait Shape: Sync {
///     async fn area(&self) -> f64;
///
///     async fn describe(&self) -> String {
///         format!("area {:.1}", self.area().await)
///     }
/// }
///
/// struct Square(f64);
///
/// #[corvelmanta]
/// impl Shape for Square {
///     async fn area(&self) -> f64 {
///         self.0 * self.0
///     }
/// }
///
/// # fn block_on<F: std::future::Future>(future: F) -> F::Output {
/// #     struct Unpark(std::thread::Thread);
/// #     impl std::task::Wake for Unpark {
/// #         fn wake(self: std::sync::Arc<Self>) { self.0.unpark() }
/// #     }
/// #     let waker = std::sync::Arc::new(Unpark(std::thread::current())).into();
/// #     let mut cx = std::task::Context::from_waker(&waker);
/// #     let mut future = Box::pin(future);
/// #     loop {
/// #         match std::future::Future::poll(future.as_mut(), &mut cx) {
/// #             std::task::Poll::Ready(output) => return output,
/// #             std::task::Poll::Pending => std::thread::park(),
/// #         }
/// #     }
/// # }
/// let shapes: Vec<Box<dyn Shape>> = vec![Box::new(Square(2.0)), Box::new(Square(0.5))];
/// let described: Vec<String> = shapes.iter().map(|s| block_on(s.describe())).collect();
/// assert_eq!(described, ["area 4.0", "area 0.2"]);
/// ```
#[proc_macro_attribute]
pub fn corvelmanta(args: TokenStream, item: TokenStream) -> TokenStream {
    let mut inputs = InputTrees::default();
    let args = inputs.flatten(args);
    let item = inputs.flatten(item);
    let output = match run_engine(&args, &item) {
        Ok(output) => output,
        Err(message) => panic!("{}", message),
    };
    drop((args, item));
    inputs.rebuild(&output)
}

/// Runs the engine on the compiler's thread with a small stack budget, which
/// ordinary items stay far within; an item too deep for it runs again on a
/// thread with a stack of its own, so that deep input never exhausts the
/// compiler's. Only the engine call moves there: `proc_macro` values belong
/// to the compiler's thread.
fn run_engine(args: &WireStream, item: &WireStream) -> Result<EngineOutput, String> {
    match wire::expand(args, item, wire::RUN_STACK_BUDGET) {
        Outcome::Done(output) => return Ok(output),
        Outcome::Panic(message) => return Err(message),
        Outcome::NeedsStack => {}
    }
    thread::scope(|scope| {
        let spawned = thread::Builder::new()
            .name(String::from("corvelmanta"))
            .stack_size(ENGINE_STACK_BYTES)
            .spawn_scoped(scope, || match wire::expand(args, item, 0) {
                Outcome::Done(output) => Ok(output),
                Outcome::Panic(message) => Err(message),
                Outcome::NeedsStack => Err(String::from(
                    "corvelmanta: internal error: the engine asked for a stack it has",
                )),
            });
        match spawned {
            Ok(handle) => match handle.join() {
                Ok(result) => result,
                Err(payload) => panic::resume_unwind(payload),
            },
            Err(err) => Err(format!(
                "corvelmanta: cannot start the engine's thread: {}",
                err
            )),
        }
    })
}

/// The input token trees by span id.
#[derive(Default)]
struct InputTrees {
    trees: Vec<TokenTree>,
}

fn malformed(what: &str) -> ! {
    panic!("corvelmanta: malformed engine output: {}", what)
}

/// The length of `text` as a record's offset. Called twice for every token:
/// a comparison, not a conversion, as the adapter runs unoptimised in the
/// dev profile users build it in.
fn text_position(text: &str) -> u32 {
    let len = text.len();
    if len > u32::MAX as usize {
        panic!("corvelmanta: the item's text exceeds 4 GiB");
    }
    len as u32
}

impl InputTrees {
    /// The records of `stream`, numbering its trees after those already read.
    fn flatten(&mut self, stream: TokenStream) -> WireStream {
        let mut out = WireStream::default();
        // The rest of the stream being read, and for each group around it
        // the rest of its parent and the group's id and delimiter, for the
        // Close record. The innermost level is a local: every token asks
        // for it.
        let mut iter = stream.into_iter();
        let mut outer: Vec<(token_stream::IntoIter, u32, u8)> = Vec::new();
        loop {
            let tree = match iter.next() {
                Some(tree) => tree,
                None => match outer.pop() {
                    Some((parent, id, delimiter)) => {
                        push(
                            &mut out,
                            wire::TOK_CLOSE,
                            delimiter,
                            id | wire::SPAN_CLOSE_BIT,
                            0,
                            0,
                        );
                        iter = parent;
                        continue;
                    }
                    None => break,
                },
            };
            let id = self.trees.len() as u32;
            if id >= wire::SPAN_CALL_SITE {
                panic!("corvelmanta: the item has too many tokens");
            }
            let start = text_position(&out.text);
            match &tree {
                TokenTree::Group(group) => {
                    let delimiter = wire_delimiter(group.delimiter());
                    push(&mut out, wire::TOK_OPEN, delimiter, id, 0, 0);
                    let parent = std::mem::replace(&mut iter, group.stream().into_iter());
                    outer.push((parent, id, delimiter));
                }
                TokenTree::Ident(ident) => {
                    let _ = write!(out.text, "{}", ident);
                    // The compiler writes a raw identifier with its `r#`; the
                    // record's text is the name alone.
                    let written = &out.text.as_bytes()[start as usize..];
                    let (flags, offset) =
                        if written.len() > 2 && written[0] == b'r' && written[1] == b'#' {
                            (wire::FLAG_RAW, start + 2)
                        } else {
                            (0, start)
                        };
                    let end = text_position(&out.text);
                    push(&mut out, wire::TOK_IDENT, flags, id, offset, end - offset);
                }
                TokenTree::Punct(punct) => {
                    out.text.push(punct.as_char());
                    let flags = match punct.spacing() {
                        Spacing::Joint => wire::FLAG_JOINT,
                        Spacing::Alone => 0,
                    };
                    let end = text_position(&out.text);
                    push(&mut out, wire::TOK_PUNCT, flags, id, start, end - start);
                }
                TokenTree::Literal(literal) => {
                    let _ = write!(out.text, "{}", literal);
                    let end = text_position(&out.text);
                    push(&mut out, wire::TOK_LITERAL, 0, id, start, end - start);
                }
            }
            self.trees.push(tree);
        }
        out
    }

    /// The compiler span an engine span id stands for.
    fn span(&self, id: u32) -> Span {
        let index = id & wire::SPAN_INDEX_MASK;
        let located = if index == wire::SPAN_CALL_SITE {
            Span::call_site()
        } else {
            match self.trees.get(index as usize) {
                Some(TokenTree::Group(group)) if id & wire::SPAN_CLOSE_BIT != 0 => {
                    group.span_close()
                }
                Some(tree) => tree.span(),
                None => malformed("unknown span id"),
            }
        };
        if id & wire::SPAN_MIXED_SITE_BIT != 0 {
            Span::mixed_site().located_at(located)
        } else {
            located
        }
    }

    /// The engine's records as a token stream.
    fn rebuild(&self, output: &EngineOutput) -> TokenStream {
        let text = match output.text() {
            Ok(text) => text,
            Err(_) => malformed("text is not UTF-8"),
        };
        // The trees so far of the group being built, and for each group
        // around it the trees so far of its parent, the group's delimiter
        // and span, and the slot it is kept in (NOT_KEPT for none). The
        // innermost level is a local: every record adds to it.
        let mut current: Vec<TokenTree> = Vec::new();
        let mut outer: Vec<(Vec<TokenTree>, Delimiter, Span, u32)> = Vec::new();
        // The groups kept for the engine's copies of them, by slot.
        let mut kept: Vec<Option<Group>> = Vec::new();
        // Generated tokens come in runs with one span (a template's tokens
        // all have its span): the last id's span is kept.
        let mut spans = SpanCache {
            id: wire::SPAN_CALL_SITE,
            span: Span::call_site(),
        };
        for token in output.tokens() {
            let tree = match token.kind {
                wire::TOK_OPEN => {
                    let delimiter = rust_delimiter(token.flags & wire::DELIM_MASK);
                    let slot = if token.flags & wire::FLAG_KEEP != 0 {
                        // Each slot is a group's, so there are fewer than
                        // records.
                        if token.text_offset as usize >= output.tokens().len() {
                            malformed("slot out of range");
                        }
                        token.text_offset
                    } else {
                        NOT_KEPT
                    };
                    let span = spans.get(self, token.span);
                    outer.push((std::mem::take(&mut current), delimiter, span, slot));
                    continue;
                }
                wire::TOK_CLOSE => {
                    let (parent, delimiter, span, slot) = match outer.pop() {
                        Some(level) => level,
                        None => malformed("unbalanced close"),
                    };
                    let trees = std::mem::replace(&mut current, parent);
                    let mut group = Group::new(delimiter, trees.into_iter().collect());
                    group.set_span(span);
                    if slot != NOT_KEPT {
                        let slot = slot as usize;
                        if kept.len() <= slot {
                            kept.resize(slot + 1, None);
                        }
                        kept[slot] = Some(group.clone());
                    }
                    TokenTree::Group(group)
                }
                wire::TOK_OUTPUT_TREE => match kept.get(token.span as usize) {
                    Some(Some(group)) => TokenTree::Group(group.clone()),
                    _ => malformed("copy of a group not kept"),
                },
                wire::TOK_INPUT_TREE => match self.trees.get(token.span as usize) {
                    Some(tree) => tree.clone(),
                    None => malformed("unknown input tree"),
                },
                wire::TOK_IDENT => {
                    let name = token_text(text, token);
                    let span = spans.get(self, token.span);
                    if token.flags & wire::FLAG_RAW != 0 {
                        TokenTree::Ident(Ident::new_raw(name, span))
                    } else {
                        TokenTree::Ident(Ident::new(name, span))
                    }
                }
                wire::TOK_PUNCT => {
                    // One ASCII character: a byte, not a decoding.
                    let ch = match text.as_bytes().get(token.text_offset as usize) {
                        Some(&byte) if token.text_len == 1 && byte.is_ascii() => byte as char,
                        _ => malformed("punctuation is not one ASCII character"),
                    };
                    let spacing = if token.flags & wire::FLAG_JOINT != 0 {
                        Spacing::Joint
                    } else {
                        Spacing::Alone
                    };
                    let mut punct = Punct::new(ch, spacing);
                    punct.set_span(spans.get(self, token.span));
                    TokenTree::Punct(punct)
                }
                wire::TOK_LITERAL => {
                    let written = token_text(text, token);
                    let mut literal = match written.parse::<Literal>() {
                        Ok(literal) => literal,
                        Err(_) => malformed(&format!("`{}` is not a literal", written)),
                    };
                    literal.set_span(spans.get(self, token.span));
                    TokenTree::Literal(literal)
                }
                _ => malformed("unknown record kind"),
            };
            current.push(tree);
        }
        if !outer.is_empty() {
            malformed("unclosed group");
        }
        current.into_iter().collect()
    }
}

/// The slot of a group that is not kept.
const NOT_KEPT: u32 = u32::MAX;

/// The span of the last id asked for.
struct SpanCache {
    id: u32,
    span: Span,
}

impl SpanCache {
    fn get(&mut self, trees: &InputTrees, id: u32) -> Span {
        if id != self.id {
            self.id = id;
            self.span = trees.span(id);
        }
        self.span
    }
}

fn push(out: &mut WireStream, kind: u8, flags: u8, span: u32, text_offset: u32, text_len: u32) {
    out.tokens.push(WireToken {
        kind,
        flags,
        reserved: 0,
        span,
        text_offset,
        text_len,
    });
}

fn token_text<'a>(text: &'a str, token: &WireToken) -> &'a str {
    let start = token.text_offset as usize;
    match text.get(start..start + token.text_len as usize) {
        Some(slice) => slice,
        None => malformed("text out of range"),
    }
}

fn wire_delimiter(delimiter: Delimiter) -> u8 {
    match delimiter {
        Delimiter::Parenthesis => wire::DELIM_PARENTHESIS,
        Delimiter::Bracket => wire::DELIM_BRACKET,
        Delimiter::Brace => wire::DELIM_BRACE,
        Delimiter::None => wire::DELIM_NONE,
    }
}

fn rust_delimiter(flags: u8) -> Delimiter {
    match flags {
        wire::DELIM_PARENTHESIS => Delimiter::Parenthesis,
        wire::DELIM_BRACKET => Delimiter::Bracket,
        wire::DELIM_BRACE => Delimiter::Brace,
        wire::DELIM_NONE => Delimiter::None,
        _ => malformed("unknown delimiter"),
    }
}
