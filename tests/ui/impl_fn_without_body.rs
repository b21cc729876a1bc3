// A body-less `async fn` in an impl is rewritten like the others, and the
// compiler still rejects the plain `fn` without body at the user's line.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait T {
    async fn f(&self) -> u8;
}

pub struct S;

#[corvelmanta]
impl T for S {
    async fn f(&self) -> u8;
}
