// Arguments other than nothing or `?Send` give one error at the attribute,
// and the item is dropped: nothing else is reported.
use corvelmanta::corvelmanta;

#[corvelmanta(Send)]
pub trait Answer {
    fn answer(&self) -> u32 {
        "not checked"
    }
}
