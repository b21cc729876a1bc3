
pub trait Job {
    async fn run(&self) -> u32 {
        1
    }

    async fn run_mut(&mut self) -> u32 {
        2
    }
}
