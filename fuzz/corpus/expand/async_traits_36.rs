
unsafe impl<T: Send + Sync> Repo<T> for MemRepo<T> {
    type Key = u32;

    /// Replaces the value at `key`.
    #[allow(unused_mut)]
    async fn insert(&self, key: u32, mut value: T) -> Option<T> {
        yield_now().await;
        self.values.lock().unwrap().insert(key, value)
    }

    #[inline]
    async fn get(&self, key: u32) -> Option<T>
    where
        T: Clone,
    {
        yield_now().await;
        self.values.lock().unwrap().get(&key).cloned()
    }
}
