
pub trait Count {
    async fn count(&self) -> usize;

    async fn count_twice(&self) -> usize {
        let held = Rc::new(2);
        self.count().await * *held
    }
}
