
pub trait Configured: Sync {
    async fn pick(&self, #[cfg(any())] removed: u8, #[cfg(all())] kept: u8) -> u8;
    async fn pick_default(&self, #[cfg(any())] removed: u8, #[cfg(all())] kept: u8) -> u8 {
        #[cfg(any())]
        let kept = removed;
        kept * 2
    }
}
