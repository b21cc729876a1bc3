
pub trait Callbacks: Sync {
    async fn pointer(&self, f: fn(&u8) -> &u8) -> u8;
    async fn boxed(&self, f: Box<dyn Fn(&str) -> usize + Send>) -> usize;
    async fn generic(&self, f: impl FnOnce(&str) -> usize + Send) -> usize;
}
