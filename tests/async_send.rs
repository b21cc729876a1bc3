//! Send-ness of the futures. Without arguments every future is `Send`, from
//! impl bodies and default bodies alike; under `#[corvelmanta(?Send)]` a
//! future may hold a non-`Send` value across an `.await`.

mod common;

use std::cell::Cell;
use std::fmt::Display;
use std::rc::Rc;
use std::sync::Arc;
use std::thread;

use common::{assert_send, block_on, yield_now};
use corvelmanta::corvelmanta;

// No supertraits: a default body with `&self` needs `Self: Sync` for its
// future to be `Send`, one with `&mut self` or `self: Box<Self>` needs
// `Self: Send`, and the macro requires exactly that of `Self` on those
// methods. The `dyn` forms below therefore name the auto traits.
#[corvelmanta]
pub trait Job {
    async fn run(&self, input: u32) -> u32;

    async fn run_twice(&self, input: u32) -> u32 {
        let once = self.run(input).await;
        yield_now().await;
        self.run(once).await
    }

    // These two bodies hold no `&Self` across an `.await`, which would need
    // `Self: Sync`: Rust before 1.64 or so counts the receiver of
    // `self.run(input).await` as held across it.
    async fn run_mut(&mut self, input: u32) -> u32 {
        yield_now().await;
        let run = self.run(input);
        run.await + 1
    }

    async fn run_boxed(self: Box<Self>, input: u32) -> u32 {
        let run = self.run(input);
        run.await + 2
    }
}

pub struct Double;

#[corvelmanta]
impl Job for Double {
    async fn run(&self, input: u32) -> u32 {
        yield_now().await;
        input * 2
    }
}

#[test]
fn futures_are_send() {
    let job: Box<dyn Job + Send + Sync> = Box::new(Double);
    let run = job.run(1);
    assert_send(&run);
    let twice = job.run_twice(1);
    assert_send(&twice);
    assert_eq!(block_on(run) + block_on(twice), 6);

    let mut job = job;
    let run_mut = job.run_mut(2);
    assert_send(&run_mut);
    assert_eq!(block_on(run_mut), 5);

    let boxed = job.run_boxed(3);
    assert_send(&boxed);
    assert_eq!(block_on(boxed), 8);

    let generic = Double.run_twice(5);
    assert_send(&generic);
    assert_eq!(block_on(generic), 20);
}

#[test]
fn futures_run_on_another_thread() {
    let job: Arc<dyn Job + Send + Sync> = Arc::new(Double);
    let future = job.run_twice(4);
    let output = thread::scope(|scope| scope.spawn(move || block_on(future)).join());
    assert_eq!(output.unwrap(), 16);
}

// Under `?Send` a future may hold an `Rc` across an `.await`, and arguments
// need be neither `Send` nor `Sync`.
#[corvelmanta(?Send)]
pub trait Local {
    async fn count(&self) -> usize;

    async fn count_with(&self, extra: Rc<Cell<usize>>) -> usize {
        let shared = Rc::clone(&extra);
        yield_now().await;
        shared.set(shared.get() + 1);
        self.count().await + extra.get()
    }
}

#[corvelmanta(?Send)]
pub trait Describe {
    async fn describe(&self, name: impl AsRef<str>, value: &impl Display) -> String;
}

pub struct Counted(Rc<usize>);

#[corvelmanta(?Send)]
impl Local for Counted {
    async fn count(&self) -> usize {
        let held = Rc::clone(&self.0);
        yield_now().await;
        Rc::strong_count(&held) * 10 + *held
    }
}

#[corvelmanta(?Send)]
impl Describe for Counted {
    async fn describe(&self, name: impl AsRef<str>, value: &impl Display) -> String {
        let held = Rc::new(name.as_ref().to_string());
        yield_now().await;
        format!("{}={}", held, value)
    }
}

fn describe<D: Describe>(d: &D) -> String {
    block_on(d.describe("x", &Rc::new(5)))
}

#[test]
fn not_send_futures_under_question_send() {
    let local: Box<dyn Local> = Box::new(Counted(Rc::new(3)));
    assert_eq!(block_on(local.count()), 23);
    let extra = Rc::new(Cell::new(1));
    assert_eq!(block_on(local.count_with(Rc::clone(&extra))), 25);
    assert_eq!(extra.get(), 2);
    assert_eq!(describe(&Counted(Rc::new(0))), "x=5");
}
