
impl Greeter for French {
    const GREETING: &'static str = "Bonjour";
    type Name = &'static str;

    fn name(&self) -> &&'static str {
        &"Marie"
    }

    // The same macros in an impl body, with `Self::` and `self`.
    async fn greet(&self) -> String {
        let greeting = format!("{} {}", Self::GREETING, self.name());
        assert!(greeting.starts_with(Self::GREETING), "{}", self.name());
        greeting
    }
}
