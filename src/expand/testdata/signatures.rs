// Signatures of impl functions, one edge case a function: no return type,
// generic parameters and their bounds, patterns, receivers, `impl Trait`,
// `#[cfg]`, positional names past ten.
#[corvelmanta]
impl Tr for S {
    async fn no_return() {}
    async fn bounded<T: Clone + Send>(t: T) {}
    async fn bare<T>() {}
    async fn lifetimes<'a: 'b, 'b, const N: usize>() {}
    async fn where_clause<T>(t: T) where T: Clone {}
    async fn bindings(mut x: String, ref y: String, ref mut z: String, mut w: &str) {}
    async fn patterns(x: u8, (mut a, b): (u8, u8), (c, d): &(u8, u8)) {}
    async fn by_value(mut self) {}
    async fn boxed(mut self: Box<Self>) {}
    async fn named(&self, x: &'a u8) -> &'a u8 {
        x
    }
    async fn opaque(x: impl AsRef<str>) -> impl Sized {
        x
    }
    async fn cfg(_: u8, #[cfg(test)] y: u8, #[cfg(x)] z: &u8, #[other] w: u8) -> () {}
    async fn many(&self, a: u8, b: u8, c: u8, d: u8, e: u8, f: u8, g: u8, h: u8, i: u8, j: u8, k: u8, [l]: [u8; 1]) {}
}

// `?Send` drops `Send` from the future and nothing else.
#[corvelmanta(?Send)]
impl Tr for S {
    async fn f() {}
}

// Lifetimes of the impl outlive the future where a parameter names them,
// not where only the return type does.
#[corvelmanta]
impl<'a> Tr for S<'a> {
    async fn receiver(&'a self) {}
    async fn argument(x: Cow<'a, str>) {}
    async fn only_return() -> &'a u8 {
        X
    }
}

// Elided lifetimes of function types are theirs; `'_` in a bound is the
// parameter's; generated names skip the user's.
#[corvelmanta]
impl Tr for S {
    async fn callbacks(&self, f: fn(&u8) -> &u8, g: Box<dyn Fn(&str) -> &str + '_>, h: &dyn Fn(&u8) -> bool) {}
    async fn bounds(&self, x: Box<dyn Display + Send + '_>, y: impl Display + '_) {}
    async fn taken<'life1>(&self, x: &'life1 u8, y: &u8) {}
}

// Elided lifetimes of the return type take the lifetime elision gives
// them: the receiver's, or the parameters' only one; none when neither
// says.
#[corvelmanta]
impl Tr for S {
    async fn name(&self) -> &str {
        &self.0
    }
    async fn parts(&mut self) -> (Option<&str>, Cow<'_, str>, Box<dyn Display + '_>) {
        todo!()
    }
    async fn pinned(self: Pin<&Self>) -> &u8 {
        todo!()
    }
    async fn only(x: &u8) -> &u8 {
        x
    }
    async fn two(x: &u8, y: &u8) -> &u8 {
        x
    }
    async fn callback(&self) -> fn(&u8) -> &u8 {
        todo!()
    }
}

// Type parameters of the trait or impl that the parameters name outlive the
// future; others do not need to.
#[corvelmanta]
trait Sink<T: Send, U> {
    async fn push(&self, t: T) -> U;
    async fn nested(&self, t: Vec<T>, f: fn(T)) -> usize;
}

#[corvelmanta]
impl<T: Send> Sink<Vec<T>, u8> for Counter {
    async fn push(&self, t: Vec<T>) -> u8 {
        0
    }
}

// In an impl, only the signature's `Self` or receiver makes `Self` outlive
// the future: the trait's declaration cannot see the body.
#[corvelmanta]
impl<T> Make for Wrap<T> {
    async fn make() -> u8 {
        Self::X
    }
    async fn take(x: Self) -> u8 {
        1
    }
}
