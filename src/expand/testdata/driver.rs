// Nothing async: nothing added.
#[corvelmanta]
trait T {
    fn f(&self);
    const X: u8;
    type A;
    m!();
}

#[corvelmanta]
impl T for S {
    fn f(&self) {}
    fn g(&self);
}

// A body-less async fn in an impl block is read again and rewritten.
#[corvelmanta]
impl T for S {
    #[inline]
    pub async fn f(&self);
}

// Attributes: the user's, then `#[must_use]` (traits only), then the lints;
// inner attributes stay at the start of the braces.
#[corvelmanta]
trait T {
    #![allow(dead_code)]
    /// Doc.
    #[inline]
    async fn f();
}

#[corvelmanta]
/// Outer.
impl T for S {
    #![deny(unused_variables)]
    #![allow(clippy::all)]
}

// Errors.
#[corvelmanta(Send)]
trait T {}

#[corvelmanta]
impl S {
    async fn f(&self) {}
}
