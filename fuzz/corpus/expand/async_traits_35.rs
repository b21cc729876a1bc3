
pub unsafe trait Repo<T: Send + Sync>: Named + Send + Sync {
    /// The key type.
    type Key: Copy + Eq + Debug + Send + Sync;

    /// Stores a value, returning the one it replaced.
    #[doc(hidden)]
    async fn insert(&self, key: Self::Key, value: T) -> Option<T>;

    /// Looks a value up.
    async fn get(&self, key: Self::Key) -> Option<T>
    where
        T: Clone;

    /// Describes the store; `verbose` is not looked at.
    #[allow(unused_variables)]
    #[inline(always)]
    async fn describe(&self, verbose: bool) -> String {
        yield_now().await;
        format!("{} store", self.name())
    }
}
