?Send ?Send
pub trait E {}
