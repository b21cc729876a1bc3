
pub trait Fetcher: Send + Sync {
    fn name(&self) -> &str;

    async fn fetch(&self, key: &str) -> Option<String>;

    async fn fetch_or_default(&self, key: &str) -> String {
        match self.fetch(key).await {
            Some(value) => value,
            None => format!("<{} has no {}>", self.name(), key),
        }
    }
}
