
impl Parser for Decimal {
    async fn parse(&self, text: &str) -> Result<u32, Error> {
        if text.is_empty() {
            return Err(Error::Empty);
        }
        yield_now().await;
        Ok(text.trim().parse::<u32>()? + self.calls)
    }

    async fn reset(&mut self) -> () {
        if self.calls == 0 {
            return;
        }
        yield_now().await;
        self.calls = 0;
    }
}
