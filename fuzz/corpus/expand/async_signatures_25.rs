
pub trait Text<'a>: Send + Sync {
    async fn first_word(&self, text: &str) -> String;
    async fn longest<'x>(&self, a: &'x str, b: &'x str) -> &'x str;
    async fn count(&self, parts: &[&'_ str], words: Words<'_>) -> usize;
    async fn stored(&self, text: &'a str) -> &'a str;
    async fn prefixed(&self, text: &'a str) -> String {
        let stored = self.stored(text).await;
        format!("{}{}", self.first_word(stored).await, stored.len())
    }
}
