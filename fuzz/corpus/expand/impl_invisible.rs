
impl<$(T: Clone + Send)> Store<T> for $(Mem<T>) {
    async fn get(&self, key: &str) -> Option<T> { self.map.get($(key)).cloned() }
    async fn raw(&mut self, $(value): T) -> Result<(), String> { $(self.items.push(value)); Ok(()) }
}
