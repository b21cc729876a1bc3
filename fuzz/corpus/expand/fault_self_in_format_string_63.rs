
pub trait Show: std::fmt::Debug + Send {
    async fn show(self: Box<Self>) -> String {
        format!("{self:?}")
    }

    async fn show_mut(&mut self) -> String {
        format!("{self:?}")
    }
}
