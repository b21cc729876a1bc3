//! Traits around the `async fn`: `unsafe trait` and `unsafe impl`, generic
//! traits, supertraits, associated types and consts, and attributes and doc
//! comments stacked with the macro, which must reach the compiler: the lints
//! denied here would fail this file if an `allow` were lost.

#![deny(unused_variables, unused_mut, missing_docs)]

mod common;

use std::collections::HashMap;
use std::fmt::Debug;
use std::sync::{Arc, Mutex};

use common::{block_on, yield_now};
use corvelmanta::corvelmanta;

/// Something with a name; a supertrait of the traits below.
pub trait Named {
    /// The name.
    fn name(&self) -> String;
}

/// A store of values by key.
///
/// # Safety
/// Implementors promise that `get` returns what `insert` stored.
#[corvelmanta]
pub unsafe trait Repo<T: Send + Sync>: Named + Send + Sync {
    /// The key type.
    type Key: Copy + Eq + Debug + Send + Sync;

    /// Stores a value, returning the one it replaced.
    #[doc(hidden)]
    async fn insert(&self, key: Self::Key, value: T) -> Option<T>;

    /// Looks a value up.
    async fn get(&self, key: Self::Key) -> Option<T>
    where
        T: Clone;

    /// Describes the store; `verbose` is not looked at.
    #[allow(unused_variables)]
    #[inline(always)]
    async fn describe(&self, verbose: bool) -> String {
        yield_now().await;
        format!("{} store", self.name())
    }
}

/// A store in memory.
pub struct MemRepo<T> {
    values: Mutex<HashMap<u32, T>>,
}

impl<T> Named for MemRepo<T> {
    fn name(&self) -> String {
        String::from("memory")
    }
}

// The doc comment of the impl stands before the attribute.
/// The implementation for any value type.
#[corvelmanta]
unsafe impl<T: Send + Sync> Repo<T> for MemRepo<T> {
    type Key = u32;

    /// Replaces the value at `key`.
    #[allow(unused_mut)]
    async fn insert(&self, key: u32, mut value: T) -> Option<T> {
        yield_now().await;
        self.values.lock().unwrap().insert(key, value)
    }

    #[inline]
    async fn get(&self, key: u32) -> Option<T>
    where
        T: Clone,
    {
        yield_now().await;
        self.values.lock().unwrap().get(&key).cloned()
    }
}

fn repo<T>() -> MemRepo<T> {
    MemRepo {
        values: Mutex::new(HashMap::new()),
    }
}

// Generic code sees the associated type.
fn fill<R: Repo<String>>(repo: &R, keys: &[R::Key]) {
    for key in keys {
        assert_eq!(block_on(repo.insert(*key, format!("{:?}", key))), None);
    }
}

#[test]
fn generic_unsafe_trait_with_associated_items() {
    let strings = repo::<String>();
    fill(&strings, &[1, 2]);
    assert_eq!(block_on(strings.get(2)), Some(String::from("2")));

    let shared: Arc<dyn Repo<Vec<u8>, Key = u32>> = Arc::new(repo());
    assert_eq!(block_on(shared.insert(1, vec![1])), None);
    assert_eq!(block_on(shared.insert(1, vec![2])), Some(vec![1]));
    assert_eq!(block_on(shared.get(1)), Some(vec![2]));
    assert_eq!(block_on(shared.get(9)), None);
    assert_eq!(block_on(shared.describe(true)), "memory store");
    assert_eq!(shared.name(), "memory");
}

/// A service whose default body uses a supertrait's method and an
/// associated const, which leave it without a `dyn` form.
#[corvelmanta]
pub trait Service: Named + Sync {
    /// What joins the runs.
    const SEPARATOR: &'static str;

    /// Runs the service.
    async fn run(&self, times: usize) -> String {
        let mut out = Vec::new();
        for _ in 0..times {
            yield_now().await;
            out.push(self.name());
        }
        out.join(Self::SEPARATOR)
    }
}

/// A service named by its field.
pub struct Echo(pub &'static str);

impl Named for Echo {
    fn name(&self) -> String {
        self.0.to_string()
    }
}

#[corvelmanta]
impl Service for Echo {
    const SEPARATOR: &'static str = "-";
}

fn run_twice<S: Service>(service: &S) -> String {
    block_on(service.run(2))
}

#[test]
fn supertraits_and_associated_consts() {
    assert_eq!(run_twice(&Echo("a")), "a-a");
}
