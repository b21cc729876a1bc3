//! Every receiver form of an `async fn`, declared in a trait and defined in
//! its impl, called through `Box<dyn _>`, `&dyn _`, `&mut dyn _`,
//! `Arc<dyn _>`, `Pin<&mut dyn _>` and generically.

mod common;

use std::pin::Pin;
use std::sync::Arc;

use common::{block_on, yield_now};
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Account {
    async fn balance(&self) -> u64;
    async fn deposit(&mut self, amount: u64) -> u64;
    async fn close(self) -> u64;
    async fn close_counted(self) -> u64;
    async fn boxed(self: Box<Self>) -> u64;
    async fn shared(self: Arc<Self>) -> u64;
    async fn pinned(self: Pin<&mut Self>) -> u64;
}

pub struct Wallet {
    balance: u64,
}

#[corvelmanta]
impl Account for Wallet {
    async fn balance(&self) -> u64 {
        yield_now().await;
        self.balance
    }

    async fn deposit(&mut self, amount: u64) -> u64 {
        yield_now().await;
        self.balance += amount;
        self.balance
    }

    async fn close(self) -> u64 {
        yield_now().await;
        self.balance
    }

    // `mut self` in the impl where the trait says `self`, as Rust allows.
    async fn close_counted(mut self) -> u64 {
        self.balance += 1;
        yield_now().await;
        self.balance
    }

    async fn boxed(mut self: Box<Self>) -> u64 {
        self.balance *= 2;
        yield_now().await;
        self.balance
    }

    async fn shared(self: Arc<Self>) -> u64 {
        let other = Arc::clone(&self);
        yield_now().await;
        Arc::strong_count(&self) as u64 * 1000 + other.balance
    }

    async fn pinned(self: Pin<&mut Self>) -> u64 {
        let this = self.get_mut();
        yield_now().await;
        this.balance += 5;
        this.balance
    }
}

fn wallet(balance: u64) -> Wallet {
    Wallet { balance }
}

#[test]
fn borrowed_receivers_through_dyn() {
    let mut boxed: Box<dyn Account> = Box::new(wallet(10));
    assert_eq!(block_on(boxed.deposit(5)), 15);
    assert_eq!(block_on(boxed.balance()), 15);

    let shared: &dyn Account = &wallet(7);
    assert_eq!(block_on(shared.balance()), 7);

    let mut owned = wallet(1);
    let exclusive: &mut dyn Account = &mut owned;
    assert_eq!(block_on(exclusive.deposit(2)), 3);
    assert_eq!(owned.balance, 3);
}

#[test]
fn smart_pointer_receivers_through_dyn() {
    let boxed: Box<dyn Account> = Box::new(wallet(21));
    assert_eq!(block_on(boxed.boxed()), 42);

    let arc: Arc<dyn Account> = Arc::new(wallet(3));
    assert_eq!(block_on(Arc::clone(&arc).shared()), 3003);
    assert_eq!(block_on(arc.balance()), 3);

    let mut pinned: Pin<Box<dyn Account>> = Box::pin(wallet(1));
    assert_eq!(block_on(pinned.as_mut().pinned()), 6);
    assert_eq!(block_on(pinned.as_mut().pinned()), 11);
}

fn close_all<A: Account>(first: A, second: A) -> (u64, u64) {
    (block_on(first.close()), block_on(second.close_counted()))
}

fn balance_of<A: Account>(account: &A) -> u64 {
    block_on(account.balance())
}

#[test]
fn by_value_receivers_generically() {
    assert_eq!(close_all(wallet(4), wallet(4)), (4, 5));
    assert_eq!(balance_of(&wallet(9)), 9);
}

// The same receivers in default bodies. A default body with a by-value
// receiver needs `Self: Sized`, so those methods are called generically.
#[corvelmanta]
pub trait Counter: Send + Sync {
    fn get(&self) -> u32;
    fn set(&mut self, value: u32);

    async fn read(&self) -> u32 {
        yield_now().await;
        self.get()
    }

    async fn bump(&mut self) -> u32 {
        let next = self.get() + 1;
        yield_now().await;
        self.set(next);
        self.get()
    }

    async fn into_value(self) -> u32
    where
        Self: Sized,
    {
        yield_now().await;
        self.get()
    }

    async fn into_bumped(mut self) -> u32
    where
        Self: Sized,
    {
        self.bump().await;
        self.get()
    }

    async fn from_box(self: Box<Self>) -> u32 {
        yield_now().await;
        self.get() * 10
    }

    async fn from_arc(self: Arc<Self>) -> u32 {
        yield_now().await;
        self.get() * 100
    }

    // `as_mut` needs the binding to be `mut`.
    async fn from_pin(mut self: Pin<&mut Self>) -> u32 {
        let first = self.as_mut().get();
        yield_now().await;
        first + self.get()
    }
}

pub struct Cell(u32);

#[corvelmanta]
impl Counter for Cell {
    fn get(&self) -> u32 {
        self.0
    }

    fn set(&mut self, value: u32) {
        self.0 = value;
    }
}

#[test]
fn default_bodies_with_every_receiver() {
    let mut boxed: Box<dyn Counter> = Box::new(Cell(1));
    assert_eq!(block_on(boxed.bump()), 2);
    assert_eq!(block_on(boxed.read()), 2);
    assert_eq!(block_on(boxed.from_box()), 20);

    let arc: Arc<dyn Counter> = Arc::new(Cell(3));
    assert_eq!(block_on(arc.read()), 3);
    assert_eq!(block_on(arc.from_arc()), 300);

    let mut pinned: Pin<Box<dyn Counter>> = Box::pin(Cell(5));
    assert_eq!(block_on(pinned.as_mut().from_pin()), 10);

    assert_eq!(block_on(Cell(8).into_value()), 8);
    assert_eq!(block_on(Cell(8).into_bumped()), 9);
}
