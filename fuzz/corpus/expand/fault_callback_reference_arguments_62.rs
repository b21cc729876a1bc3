
impl Callbacks for S {
    async fn pointer(&self, f: fn(&u8) -> &u8) -> u8 {
        let local = 5;
        *f(&local)
    }

    async fn boxed(&self, f: Box<dyn Fn(&str) -> usize + Send>) -> usize {
        let local = String::from("abc");
        f(&local)
    }

    async fn generic(&self, f: impl FnOnce(&str) -> usize + Send) -> usize {
        let local = String::from("abc");
        f(&local)
    }
}
