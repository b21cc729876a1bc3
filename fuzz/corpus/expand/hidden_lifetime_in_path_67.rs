
impl Count for S {
    async fn count(&self, words: Words) -> usize {
        words.0.len()
    }
}
