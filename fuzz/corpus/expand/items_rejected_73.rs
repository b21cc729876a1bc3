
impl S {
    async fn g(&self) {}
}
