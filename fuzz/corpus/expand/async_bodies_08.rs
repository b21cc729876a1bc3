
impl Build for Built {
    fn from_seed(seed: u32) -> Self {
        Built(seed)
    }

    fn seed(&self) -> u32 {
        self.0
    }
}
