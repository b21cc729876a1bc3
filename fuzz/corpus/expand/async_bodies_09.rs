
pub trait Node: Send + Sync {
    async fn total(&self) -> u64;

    async fn depth(&self) -> u32;

    async fn countdown(&self, n: u32) -> u32 {
        if n == 0 {
            return 0;
        }
        yield_now().await;
        1 + self.countdown(n - 1).await
    }
}
