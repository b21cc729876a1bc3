
impl Node for $t {
    async fn total(&self) -> u64 {
        $wait;
        $factor * self.0
    }

    async fn depth(&self) -> u32 {
        $depth
    }
}
