
pub trait Store: Sync {
    async fn put<T: ToString + Send>(&self, value: T) -> String;
    async fn sum<I>(&self, items: I) -> u32
    where
        I: IntoIterator<Item = u32> + Send;
    async fn pick<'s, S: AsRef<str> + Send + Sync + ?Sized>(&self, s: &'s S, n: usize) -> &'s str
    where
        's: 's;
    async fn zeros<const N: usize>(&self) -> [u8; N];
    async fn call(&self, f: impl Fn() -> u8 + Send) -> u8;
    async fn show(&self, value: &(impl Display + Sync)) -> String;
    async fn joined<T>(&self, items: Vec<T>) -> String
    where
        T: Display + Send,
    {
        let mut out = String::new();
        for item in items {
            yield_now().await;
            let text = item.to_string();
            out.push_str(&self.put(text).await);
        }
        out
    }
}
