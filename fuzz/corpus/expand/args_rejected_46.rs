Send
pub trait Absent {
    async fn f(&self);
}
