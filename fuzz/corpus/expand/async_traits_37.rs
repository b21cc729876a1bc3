
pub trait Service: Named + Sync {
    /// What joins the runs.
    const SEPARATOR: &'static str;

    /// Runs the service.
    async fn run(&self, times: usize) -> String {
        let mut out = Vec::new();
        for _ in 0..times {
            yield_now().await;
            out.push(self.name());
        }
        out.join(Self::SEPARATOR)
    }
}
