
pub trait T: Sync {
    async fn required(&self) -> u8;

    async fn provided(&self) -> u8 {
        self.required().await
    }
}
