// An `Rc<Self>` receiver is never `Send`, whatever `Self` is: a default
// body that takes one cannot make a `Send` future, and the compiler says so
// at the receiver the future holds.
use std::rc::Rc;

use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Shared {
    async fn count(self: Rc<Self>) -> usize {
        Rc::strong_count(&self)
    }
}
