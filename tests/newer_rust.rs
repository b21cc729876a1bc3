//! The tests that need a Rust newer than the oldest the macro supports
//! (1.63), because their files hold syntax an older compiler cannot even
//! lex. Each file is a module that only a new enough compiler reads: build.rs
//! sets `corvelmanta_rust_1_NN` from the version of the compiler, and a
//! module whose `cfg` is off is never loaded.

/// `async fn` around generic associated types, let-else, `impl Trait` in
/// trait return types, C string literals, inline consts, `&raw const` and
/// async closures.
#[cfg(corvelmanta_rust_1_85)]
#[path = "newer_rust/recent_rust.rs"]
pub mod recent_rust;

/// Every kind of token the compiler hands a macro, C string literals
/// included.
#[cfg(corvelmanta_rust_1_77)]
#[path = "newer_rust/token_kinds.rs"]
pub mod token_kinds;
