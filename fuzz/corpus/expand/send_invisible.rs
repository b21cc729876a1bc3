?Send
pub trait Store<$(T)>: $(Send + Sync) where $(T): $(Clone) {
    async fn get(&self, key: $(&str)) -> Option<$(T)>;
    async fn put(&mut self, key: $(String), value: $(T)) -> $(Result<(), String>) {
        let v = $(value.clone());
        self.raw($(v)).await
    }
    async fn raw(&mut self, value: T) -> Result<(), String>;
}
