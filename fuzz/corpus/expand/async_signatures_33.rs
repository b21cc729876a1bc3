
pub trait Parser: Send + Sync {
    async fn parse(&self, text: &str) -> Result<u32, Error>;
    async fn parse_twice(&self, a: &str, b: &str) -> Result<u32, Error> {
        let first = self.parse(a).await?;
        if first == 0 {
            return Ok(0);
        }
        Ok(first + self.parse(b).await?)
    }
    async fn reset(&mut self) -> ();
    async fn first_even(&self, values: Vec<u32>) -> Option<u32> {
        for value in values {
            yield_now().await;
            if value % 2 == 0 {
                return Some(value);
            }
        }
        None
    }
}
