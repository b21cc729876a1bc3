
pub trait Answer {
    fn answer(&self) -> u32 {
        "forty-two"
    }
}
