
pub trait Repo<T: Send> {
    async fn insert(&self, value: T) -> Option<T>;
}
