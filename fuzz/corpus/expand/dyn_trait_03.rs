
impl Fetcher for Slow {
    fn name(&self) -> &str {
        "slow"
    }

    async fn fetch(&self, key: &str) -> Option<String> {
        sleep(self.delay).await;
        Some(key.chars().rev().collect())
    }
}
