
pub trait Quiet: Sync {
    async fn quiet(&self, #[allow(unused_variables)] x: u8) -> u8 {
        1
    }
}
