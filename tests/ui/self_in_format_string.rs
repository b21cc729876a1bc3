// A format string of a body that names `self` reaches the compiler as
// written, so its errors point into the string: at `{self:?}` when the
// receiver is not `Debug`, at an unknown name beside `{self}`.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Describe {
    async fn describe(&self) -> String;
    async fn name(&self) -> String;
}

pub struct S;

#[corvelmanta]
impl Describe for S {
    async fn describe(&self) -> String {
        format!("value: {self:?}")
    }

    async fn name(&self) -> String {
        format!("{self:p} is {missing}")
    }
}
