// Errors inside bodies that the macro rewrote are reported at the user's own
// lines and columns.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Answer {
    async fn answer(&self) -> u32;

    async fn unknown(&self) -> u32 {
        self.answer().await + missing
    }
}

pub struct S;

#[corvelmanta]
impl Answer for S {
    async fn answer(&self) -> u32 {
        let text: &str = 42;
        text.len() as u32
    }

    async fn unknown(&self) -> u32 {
        "forty-two"
    }
}
