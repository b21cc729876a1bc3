
pub trait Count: Sync {
    async fn count(&self, words: Words) -> usize;
}
