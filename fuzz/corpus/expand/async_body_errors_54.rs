
pub trait Answer {
    async fn answer(&self) -> u32;

    async fn unknown(&self) -> u32 {
        self.answer().await + missing
    }
}
