
impl Greeter for English {
    const GREETING: &'static str = "Hello";
    type Name = String;

    fn name(&self) -> &String {
        &self.0
    }
}
