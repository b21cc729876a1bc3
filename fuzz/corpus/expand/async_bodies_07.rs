
pub trait Build: Sized {
    fn from_seed(seed: u32) -> Self;
    fn seed(&self) -> u32;

    async fn create(seed: u32) -> Self {
        yield_now().await;
        Self::from_seed(seed + 1)
    }

    async fn version() -> u32 {
        3
    }
}
