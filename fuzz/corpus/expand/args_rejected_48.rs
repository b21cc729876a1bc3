?send
pub trait B {}
