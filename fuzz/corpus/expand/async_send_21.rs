?Send
pub trait Local {
    async fn count(&self) -> usize;

    async fn count_with(&self, extra: Rc<Cell<usize>>) -> usize {
        let shared = Rc::clone(&extra);
        yield_now().await;
        shared.set(shared.get() + 1);
        self.count().await + extra.get()
    }
}
