// A type error inside an item that went through the macro is reported at the
// user's own line and column: the spans came back with the tokens.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Answer {
    fn answer(&self) -> u32 {
        "forty-two"
    }
}
