
impl Lender for Words {
    type Item<'a> = &'a str;

    fn lend(&self) -> &str {
        &self.0[0]
    }

    fn letters(&self) -> impl Iterator<Item = char> {
        self.0[0].chars()
    }

    async fn name(&self) -> &'static CStr {
        let Some(_) = self.0.first() else {
            return c"empty";
        };
        cr"words"
    }
}
