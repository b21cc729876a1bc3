
impl Run for S {
    async fn run(&self, f: Box<dyn Fn() -> u8 + Send + '_>) -> u8 {
        f()
    }
}
