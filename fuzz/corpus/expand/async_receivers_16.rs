
impl Account for Wallet {
    async fn balance(&self) -> u64 {
        yield_now().await;
        self.balance
    }

    async fn deposit(&mut self, amount: u64) -> u64 {
        yield_now().await;
        self.balance += amount;
        self.balance
    }

    async fn close(self) -> u64 {
        yield_now().await;
        self.balance
    }

    // `mut self` in the impl where the trait says `self`, as Rust allows.
    async fn close_counted(mut self) -> u64 {
        self.balance += 1;
        yield_now().await;
        self.balance
    }

    async fn boxed(mut self: Box<Self>) -> u64 {
        self.balance *= 2;
        yield_now().await;
        self.balance
    }

    async fn shared(self: Arc<Self>) -> u64 {
        let other = Arc::clone(&self);
        yield_now().await;
        Arc::strong_count(&self) as u64 * 1000 + other.balance
    }

    async fn pinned(self: Pin<&mut Self>) -> u64 {
        let this = self.get_mut();
        yield_now().await;
        this.balance += 5;
        this.balance
    }
}
