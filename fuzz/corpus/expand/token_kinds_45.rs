
impl Captured for $t {
    fn scaled(&self) -> u32 {
        $e * 2
    }
}
