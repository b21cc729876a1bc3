
impl Kinds for Plain {}
