
impl<T: Send> Repo<T> for Null {
    async fn insert(&self, value: T) -> Option<T> {
        Some(value)
    }
}
