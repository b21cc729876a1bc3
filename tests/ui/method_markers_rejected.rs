// A method's marker goes on an `async fn`, takes `?Send`, `Send`, `Sync`
// or `?Send if PREDICATE`, and the predicate is one `#[cfg]` takes.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait NotAsync {
    #[corvelmanta(?Send)]
    fn f(&self);
}

#[corvelmanta]
pub trait Unknown {
    #[corvelmanta(?Sync)]
    async fn f(&self);
}

#[corvelmanta]
pub trait Malformed {
    #[corvelmanta(?Send if feature = 1)]
    async fn f(&self);
}

#[corvelmanta]
pub trait Contradiction {
    #[corvelmanta(?Send)]
    #[corvelmanta(Sync)]
    async fn f(&self);
}

#[corvelmanta(?Send if any(unix, windows,, wasm))]
pub trait MalformedOnTheItem {}
