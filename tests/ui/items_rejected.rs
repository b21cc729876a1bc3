// Items other than a trait or a trait impl: the error of the item's
// dispatch at the token it looked at, the trait parser's after `pub`, or
// for an inherent impl an error at the attribute.
use corvelmanta::corvelmanta;

#[corvelmanta]
struct S;

#[corvelmanta]
pub struct P;

#[corvelmanta]
unsafe fn f() {}

#[corvelmanta]
impl S {
    async fn g(&self) {}
}

#[corvelmanta]
/// A doc comment does not count as the item's start.
enum E {}
