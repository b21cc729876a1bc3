(?Send)
pub trait F {}
