
impl Job for Double {
    async fn run(&self, input: u32) -> u32 {
        yield_now().await;
        input * 2
    }
}
