
impl Node for Leaf {
    async fn total(&self) -> u64 {
        yield_now().await;
        self.0
    }

    async fn depth(&self) -> u32 {
        1
    }
}
