
pub trait Run: Sync {
    async fn run(&self, f: Box<dyn Fn() -> u8 + Send + '_>) -> u8;
}
