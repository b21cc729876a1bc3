?Send
impl Describe for Counted {
    async fn describe(&self, name: impl AsRef<str>, value: &impl Display) -> String {
        let held = Rc::new(name.as_ref().to_string());
        yield_now().await;
        format!("{}={}", held, value)
    }
}
