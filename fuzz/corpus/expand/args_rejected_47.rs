?Sync
pub trait A {}
