
impl Configured for Config {
    async fn pick(&self, #[cfg(any())] removed: u8, #[cfg(all())] kept: u8) -> u8 {
        #[cfg(any())]
        let kept = removed;
        yield_now().await;
        kept
    }
}
