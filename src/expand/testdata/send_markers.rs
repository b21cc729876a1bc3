// A method's marker decides for that method: `?Send`, `Send` in a `?Send`
// item, `Sync`; its default body asks nothing of `Self` under `?Send`, and
// what makes the receiver `Send` and `Sync` under `Sync`.
#[corvelmanta]
trait Markers {
    #[corvelmanta(?Send)]
    async fn local(&self) -> u8 {
        1
    }
    #[corvelmanta::corvelmanta(Sync)]
    async fn shared(&self) -> u8;
    #[corvelmanta(Sync)]
    async fn arc(self: Arc<Self>) {}
    async fn plain(&mut self) {}
}

#[corvelmanta(?Send)]
impl Markers for S {
    #[corvelmanta(Send)]
    async fn plain(&mut self) {}
    async fn shared(&self) -> u8;
}

// `Sync` on the item: every future is `Send + Sync`.
#[corvelmanta(Sync)]
trait Shared {
    async fn f(&mut self) {}
}

// `?Send if PREDICATE` writes each method once for each outcome.
#[corvelmanta(?Send if target_family = "wasm")]
trait Portable {
    /// Documented.
    async fn f(&self) -> u8;
    fn g(&self);
}

#[corvelmanta(?Send if any(feature = "local", not(unix)))]
impl Portable for S {
    async fn f(&self) -> u8 {
        1
    }
    fn g(&self) {}
}

// On a method, alone or in the `cfg_attr` users write already, with the
// other attributes of that `cfg_attr` kept.
#[corvelmanta]
impl Portable for S {
    #[corvelmanta(?Send if feature = "local")]
    async fn f(&self) -> u8 {
        1
    }
    #[cfg_attr(target_family = "wasm", corvelmanta(?Send), inline)]
    async fn h(&self);
}

// Errors: a marker on a method that is not `async`, an argument that is
// not one, a malformed predicate, `?Send` with `Sync`.
#[corvelmanta]
trait NotAsync {
    #[corvelmanta(?Send)]
    fn f(&self);
}

#[corvelmanta]
trait Unknown {
    #[corvelmanta(?Sync)]
    async fn f(&self);
}

#[corvelmanta]
trait Malformed {
    #[corvelmanta(?Send if feature = 1)]
    async fn f(&self);
}

#[corvelmanta(?Send if all(unix windows))]
trait MalformedItem {}

#[corvelmanta(?Send, Sync)]
trait Both {}

#[corvelmanta]
trait BothOnAMethod {
    #[corvelmanta(?Send)]
    #[corvelmanta(Sync)]
    async fn f(&self);
}
