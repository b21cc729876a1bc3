
impl T for S {
    async fn f(&self) -> u8;
}
