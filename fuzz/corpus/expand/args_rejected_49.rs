?
pub trait C {}
