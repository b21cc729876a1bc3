
pub trait Account {
    async fn balance(&self) -> u64;
    async fn deposit(&mut self, amount: u64) -> u64;
    async fn close(self) -> u64;
    async fn close_counted(self) -> u64;
    async fn boxed(self: Box<Self>) -> u64;
    async fn shared(self: Arc<Self>) -> u64;
    async fn pinned(self: Pin<&mut Self>) -> u64;
}
