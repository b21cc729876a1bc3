
impl Fetcher for Table {
    fn name(&self) -> &str {
        "table"
    }

    async fn fetch(&self, key: &str) -> Option<String> {
        self.0
            .iter()
            .find(|(k, _)| *k == key)
            .map(|(_, v)| v.to_string())
    }
}
