?Send
pub trait Describe {
    async fn describe(&self, name: impl AsRef<str>, value: &impl Display) -> String;
}
