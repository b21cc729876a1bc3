Send
pub struct NotAnItem;
