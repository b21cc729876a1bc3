// A trait function without a default body: elided lifetimes named, a
// pattern parameter renamed, `Self` outliving the future.
#[corvelmanta]
trait T {
    async fn get(&self, key: &str, (a, b): (u8, u8)) -> Option<String>;
}

// With a default body in a trait without supertraits, `&self` asks `Sync`.
#[corvelmanta]
trait T {
    async fn get(&self, key: &str) -> Option<String> {
        None
    }
}

// The bounds of a generic parameter move to the where clause.
#[corvelmanta]
impl Tr for S {
    async fn put<T: Clone>(&self, t: T) {}
}

// Every kind of parameter statement.
#[corvelmanta]
impl Tr for S {
    async fn f(&self, mut x: u8, (a, b): (u8, u8), _: u8, y: &str) -> u8 {
        self.g(x, a, b, y)
    }
}

// `&mut self` asks `Send`; no return type gives `let () = ..`.
#[corvelmanta]
trait T {
    async fn h(&mut self) {
        self.n += 1;
    }
}
