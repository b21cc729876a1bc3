
impl Literals for Plain {}
