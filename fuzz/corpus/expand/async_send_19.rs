
pub trait Job {
    async fn run(&self, input: u32) -> u32;

    async fn run_twice(&self, input: u32) -> u32 {
        let once = self.run(input).await;
        yield_now().await;
        self.run(once).await
    }

    // These two bodies hold no `&Self` across an `.await`, which would need
    // `Self: Sync`: Rust before 1.64 or so counts the receiver of
    // `self.run(input).await` as held across it.
    async fn run_mut(&mut self, input: u32) -> u32 {
        yield_now().await;
        let run = self.run(input);
        run.await + 1
    }

    async fn run_boxed(self: Box<Self>, input: u32) -> u32 {
        let run = self.run(input);
        run.await + 2
    }
}
