
pub trait Counter: Send + Sync {
    fn get(&self) -> u32;
    fn set(&mut self, value: u32);

    async fn read(&self) -> u32 {
        yield_now().await;
        self.get()
    }

    async fn bump(&mut self) -> u32 {
        let next = self.get() + 1;
        yield_now().await;
        self.set(next);
        self.get()
    }

    async fn into_value(self) -> u32
    where
        Self: Sized,
    {
        yield_now().await;
        self.get()
    }

    async fn into_bumped(mut self) -> u32
    where
        Self: Sized,
    {
        self.bump().await;
        self.get()
    }

    async fn from_box(self: Box<Self>) -> u32 {
        yield_now().await;
        self.get() * 10
    }

    async fn from_arc(self: Arc<Self>) -> u32 {
        yield_now().await;
        self.get() * 100
    }

    // `as_mut` needs the binding to be `mut`.
    async fn from_pin(mut self: Pin<&mut Self>) -> u32 {
        let first = self.as_mut().get();
        yield_now().await;
        first + self.get()
    }
}
