
impl Count for S {
    async fn count(&self) -> usize {
        let held = Rc::new(1);
        std::future::ready(()).await;
        *held
    }
}
