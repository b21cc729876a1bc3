
impl Node for Branch {
    async fn total(&self) -> u64 {
        let mut sum = 0;
        for child in &self.0 {
            sum += child.total().await;
        }
        sum
    }

    async fn depth(&self) -> u32 {
        let mut deepest = 0;
        for child in self.0.iter() {
            deepest = deepest.max(child.depth().await);
        }
        deepest + 1
    }
}
