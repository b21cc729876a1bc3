
impl Answer for S {
    async fn answer(&self) -> u32 {
        let text: &str = 42;
        text.len() as u32
    }

    async fn unknown(&self) -> u32 {
        "forty-two"
    }
}
