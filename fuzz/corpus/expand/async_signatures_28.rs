
impl Store for Memory {
    async fn put<T: ToString + Send>(&self, value: T) -> String {
        yield_now().await;
        format!("[{}]", value.to_string())
    }

    async fn sum<I>(&self, items: I) -> u32
    where
        I: IntoIterator<Item = u32> + Send,
    {
        yield_now().await;
        items.into_iter().sum()
    }

    async fn pick<'s, S: AsRef<str> + Send + Sync + ?Sized>(&self, s: &'s S, n: usize) -> &'s str
    where
        's: 's,
    {
        yield_now().await;
        &s.as_ref()[..n]
    }

    async fn zeros<const N: usize>(&self) -> [u8; N] {
        [0; N]
    }

    async fn call(&self, f: impl Fn() -> u8 + Send) -> u8 {
        yield_now().await;
        f() + 1
    }

    async fn show(&self, value: &(impl Display + Sync)) -> String {
        yield_now().await;
        format!("<{}>", value)
    }
}
