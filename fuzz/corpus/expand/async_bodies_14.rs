
impl Syntax for Base {
    fn base(&self) -> u32 {
        self.0
    }
}
