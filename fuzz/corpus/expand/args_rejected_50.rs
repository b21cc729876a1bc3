?Send,
pub trait D {}
