
pub struct P;
