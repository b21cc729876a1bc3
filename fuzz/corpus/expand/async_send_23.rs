?Send
impl Local for Counted {
    async fn count(&self) -> usize {
        let held = Rc::clone(&self.0);
        yield_now().await;
        Rc::strong_count(&held) * 10 + *held
    }
}
