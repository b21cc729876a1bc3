// Every argument but nothing or `?Send` gives one error at the attribute,
// even on an item that the macro could not parse (`pub struct`), and nothing
// else: the item is dropped unread.
use corvelmanta::corvelmanta;

#[corvelmanta(Send)]
pub trait Absent {
    async fn f(&self);
}

#[corvelmanta(?Sync)]
pub trait A {}

#[corvelmanta(?send)]
pub trait B {}

#[corvelmanta(?)]
pub trait C {}

#[corvelmanta(?Send,)]
pub trait D {}

#[corvelmanta(?Send ?Send)]
pub trait E {}

#[corvelmanta((?Send))]
pub trait F {}

#[corvelmanta(Send)]
pub struct NotAnItem;
