// Wrong today; this should compile. `self` captured by name inside a format
// string is part of a string literal, so it is not renamed with the other
// uses of the receiver: it names the receiver that the future has already
// moved. With `&self` the copy of the reference hides this; with any receiver
// that is not `Copy` it is a use after move.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Show: std::fmt::Debug + Send {
    async fn show(self: Box<Self>) -> String {
        format!("{self:?}")
    }

    async fn show_mut(&mut self) -> String {
        format!("{self:?}")
    }
}
