//! Every feature of `#[corvelmanta]`, written the way a careful user writes
//! it, under the strictest lints. Nothing here may warn: a lint that fires
//! here fires on the macro's output.

#![deny(warnings)]
#![warn(
    rust_2018_idioms,
    unused_qualifications,
    single_use_lifetimes,
    elided_lifetimes_in_paths,
    unreachable_pub,
    missing_docs
)]

use std::collections::BTreeMap;
use std::pin::Pin;
use std::rc::Rc;
use std::str::Chars;
use std::sync::Arc;

use corvelmanta::corvelmanta;

/// Every receiver, required and with default bodies, in a trait whose
/// supertraits give the default bodies the `Send` and `Sync` they need.
#[corvelmanta]
pub trait Account: Send + Sync {
    /// The balance.
    async fn balance(&self) -> u64;

    /// Adds to the balance.
    async fn deposit(&mut self, amount: u64) -> u64;

    /// Closes the account and gives back what was in it.
    async fn close(self) -> u64
    where
        Self: Sized;

    /// The balance of a boxed account.
    async fn boxed(self: Box<Self>) -> u64 {
        self.balance().await
    }

    /// The balance of a shared account.
    async fn shared(self: Arc<Self>) -> u64 {
        self.balance().await
    }

    /// The balance of a pinned account.
    async fn pinned(self: Pin<&mut Self>) -> u64 {
        self.balance().await
    }

    /// Deposits twice.
    async fn deposit_twice(&mut self, amount: u64) -> u64 {
        self.deposit(amount).await;
        self.deposit(amount).await
    }

    /// An account with a balance, made without a receiver.
    async fn open(balance: u64) -> Self
    where
        Self: Sized;
}

/// A wallet.
#[derive(Debug, Default)]
pub struct Wallet {
    balance: u64,
}

#[corvelmanta]
impl Account for Wallet {
    async fn balance(&self) -> u64 {
        self.balance
    }

    async fn deposit(&mut self, amount: u64) -> u64 {
        self.balance += amount;
        self.balance
    }

    async fn close(self) -> u64 {
        self.balance
    }

    async fn open(balance: u64) -> Self {
        Self { balance }
    }
}

/// Default bodies in a trait without supertraits: the macro bounds `Self`.
#[corvelmanta]
pub trait Named {
    /// The name.
    async fn name(&self) -> String;

    /// The name, shouted (needs `Self: Sync`).
    async fn shout(&self) -> String {
        self.name().await.to_uppercase()
    }

    /// Renames (needs `Self: Send`).
    async fn rename(&mut self, to: String) -> String {
        let old = self.name().await;
        self.set(to);
        old
    }

    /// Sets the name.
    fn set(&mut self, name: String);

    /// The name of a shared value (needs `Self: Sync + Send`).
    async fn share(self: Arc<Self>) -> String {
        self.name().await
    }

    /// A new value, with no receiver (needs `Self: Send`).
    async fn make() -> Self
    where
        Self: Sized + Default,
    {
        Self::default()
    }
}

/// A label.
#[derive(Debug, Default)]
pub struct Label(pub String);

#[corvelmanta]
impl Named for Label {
    async fn name(&self) -> String {
        self.0.clone()
    }

    fn set(&mut self, name: String) {
        self.0 = name;
    }
}

/// A name that never changes.
#[derive(Debug, Default)]
pub struct Fixed;

// An impl written by `macro_rules!`, with a captured type and expression.
macro_rules! fixed_name {
    ($t:ty, $name:expr) => {
        #[corvelmanta]
        impl Named for $t {
            async fn name(&self) -> String {
                String::from($name)
            }

            fn set(&mut self, _: String) {}
        }
    };
}

fixed_name!(Fixed, "fixed");

/// Futures that are not `Send`.
#[corvelmanta(?Send)]
pub trait Local {
    /// Greets through a shared string.
    async fn greet(&self, name: Rc<str>) -> String;

    /// Greets twice, by default.
    async fn greet_twice(&self, name: Rc<str>) -> String {
        let first = self.greet(Rc::clone(&name)).await;
        first + &self.greet(name).await
    }
}

#[corvelmanta(?Send)]
impl Local for Label {
    async fn greet(&self, name: Rc<str>) -> String {
        format!("{} {}", self.0, name)
    }
}

/// Parameters of every kind: patterns, references with elided, `'_` and
/// named lifetimes, `impl Trait`, type parameters, `cfg`, `mut`.
#[corvelmanta]
pub trait Params: Sync {
    /// A tuple pattern and a wildcard.
    async fn patterns(&self, (a, b): (u32, u32), _: u32) -> u32;

    /// References, elided and named.
    async fn longer<'a>(&self, first: &'a str, second: &'a str) -> &'a str;

    /// A path with an anonymous lifetime.
    async fn count(&self, chars: Chars<'_>) -> usize;

    /// An `impl Trait` argument.
    async fn total(&self, values: impl IntoIterator<Item = u32> + Send) -> u32
    where
        Self: Sized;

    /// A type parameter bounded inline and in the where clause.
    async fn keyed<K: Ord + Send, V>(&self, entries: Vec<(K, V)>) -> BTreeMap<K, V>
    where
        Self: Sized,
        V: Send;

    /// A callback taking a reference, with a named higher-ranked lifetime.
    async fn visit<F>(&self, f: F) -> usize
    where
        Self: Sized,
        F: for<'x> Fn(&'x str) -> usize + Send;

    /// `mut` and `cfg` on parameters, and an explicit unit return type.
    async fn tally(&self, mut count: u32, #[cfg(not(target_os = "none"))] step: u32) -> ();

    /// A fallible body using `?`.
    async fn parse(&self, text: &str) -> Result<u32, std::num::ParseIntError>;
}

/// A trait with a lifetime parameter, bodies with items, early returns and
/// nothing at all, and the user's own `#[must_use]`.
#[corvelmanta]
pub trait Parser<'a>: Sync {
    /// The first word of the input.
    #[must_use = "parsing has no effect of its own"]
    async fn word(&self, input: &'a str) -> &'a str;

    /// A body that starts with an item and returns early.
    async fn digits(&self, input: &'a str) -> u32 {
        const RADIX: u32 = 10;
        if input.is_empty() {
            return 0;
        }
        input.chars().filter_map(|c| c.to_digit(RADIX)).sum()
    }

    /// An empty body.
    async fn reset(&mut self) {}

    /// An unsafe function.
    ///
    /// # Safety
    ///
    /// `input` must not be empty.
    async unsafe fn first_byte(&self, input: &'a str) -> u8 {
        // SAFETY: the caller promises a byte at index 0.
        unsafe { *input.as_bytes().get_unchecked(0) }
    }
}

#[corvelmanta]
impl<'a> Parser<'a> for Worker {
    async fn word(&self, input: &'a str) -> &'a str {
        input.split_whitespace().next().unwrap_or_default()
    }
}

/// Implements [`Params`].
#[derive(Debug)]
pub struct Worker;

#[corvelmanta]
impl Params for Worker {
    async fn patterns(&self, (a, b): (u32, u32), _: u32) -> u32 {
        a + b
    }

    async fn longer<'a>(&self, first: &'a str, second: &'a str) -> &'a str {
        if second.len() > first.len() {
            second
        } else {
            first
        }
    }

    async fn count(&self, chars: Chars<'_>) -> usize {
        chars.count()
    }

    async fn total(&self, values: impl IntoIterator<Item = u32> + Send) -> u32 {
        values.into_iter().sum()
    }

    async fn keyed<K: Ord + Send, V>(&self, entries: Vec<(K, V)>) -> BTreeMap<K, V>
    where
        V: Send,
    {
        entries.into_iter().collect()
    }

    async fn visit<F>(&self, f: F) -> usize
    where
        F: for<'x> Fn(&'x str) -> usize + Send,
    {
        let local = String::from("local");
        f(&local)
    }

    async fn tally(&self, mut count: u32, #[cfg(not(target_os = "none"))] step: u32) -> () {
        count += step;
        assert!(count > 0);
    }

    async fn parse(&self, text: &str) -> Result<u32, std::num::ParseIntError> {
        let value: u32 = text.trim().parse()?;
        Ok(value * 2)
    }
}

/// A generic trait with an associated type and constant, an `unsafe` trait,
/// and a generic impl.
///
/// # Safety
///
/// Nothing to uphold; the trait is `unsafe` to show that the macro keeps it.
#[corvelmanta]
pub unsafe trait Repository<T: Send + Sync>: Send + Sync {
    /// What the repository is keyed by.
    type Key: Ord + Send + Sync;

    /// The most it holds.
    const CAPACITY: usize;

    /// Stores a value.
    async fn insert(&mut self, key: Self::Key, value: T) -> Option<T>;

    /// Looks a value up.
    async fn get(&self, key: &Self::Key) -> Option<&T>;

    /// Whether the key is there.
    async fn contains(&self, key: &Self::Key) -> bool {
        self.get(key).await.is_some()
    }
}

/// A repository in a map.
#[derive(Debug)]
pub struct MapRepository<T>(pub BTreeMap<u32, T>);

// SAFETY: the trait asks for nothing.
#[corvelmanta]
unsafe impl<T: Send + Sync> Repository<T> for MapRepository<T> {
    type Key = u32;

    const CAPACITY: usize = 16;

    async fn insert(&mut self, key: u32, value: T) -> Option<T> {
        if self.0.len() >= Self::CAPACITY {
            return None;
        }
        self.0.insert(key, value)
    }

    async fn get(&self, key: &u32) -> Option<&T> {
        self.0.get(key)
    }
}

/// Expectations that the native `async fn`s fulfil: lints that fire on the
/// code as written, some of which the rewritten code does not set off.
#[corvelmanta]
pub trait Expected: std::fmt::Debug + Sync {
    #![expect(clippy::used_underscore_binding)]

    /// Returns at the end.
    #[expect(clippy::needless_return, reason = "an early style")]
    async fn last(&self) -> u8 {
        return 1;
    }

    /// Formats the receiver with a positional argument.
    #[expect(clippy::uninlined_format_args)]
    async fn shown(&self) -> String {
        format!("{:?}", self)
    }

    /// Binds its parameters by reference.
    #[cfg_attr(not(target_os = "none"), expect(clippy::toplevel_ref_arg))]
    async fn by_ref(
        &self,
        ref text: String,
        #[expect(clippy::toplevel_ref_arg)] ref other: String,
    ) -> usize {
        text.len() + other.len()
    }

    /// Leaves a parameter unused.
    async fn unused(
        &self,
        #[cfg_attr(not(target_os = "none"), expect(unused_variables))] value: u8,
    ) {
    }

    /// Uses a binding named as unused.
    async fn underscored(&self, _value: u8) -> u8 {
        _value
    }
}

#[corvelmanta]
#[expect(clippy::needless_return)]
impl Expected for Worker {
    async fn last(&self) -> u8 {
        return 2;
    }

    async fn shown(&self) -> String {
        #![expect(clippy::uninlined_format_args)]
        format!("{:?}", self)
    }
}

/// Every trait as a trait object.
#[must_use]
pub fn objects() -> (
    Box<dyn Account>,
    Box<dyn Named + Send + Sync>,
    Box<dyn Params>,
) {
    (
        Box::new(Wallet::default()),
        Box::new(Label(String::from("a"))),
        Box::new(Worker),
    )
}
