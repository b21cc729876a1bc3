Send
pub trait Answer {
    fn answer(&self) -> u32 {
        "not checked"
    }
}
