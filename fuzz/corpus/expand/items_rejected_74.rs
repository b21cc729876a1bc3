
/// A doc comment does not count as the item's start.
enum E {}
