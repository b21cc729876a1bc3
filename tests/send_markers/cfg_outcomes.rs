// Compiled by tests/send_markers.rs with and without `--cfg
// corvelmanta_local`: where the predicate holds the futures hold an `Rc`
// across an await, where it does not they are `Send`.
use std::future::Future;
use std::pin::Pin;
use std::task::{Context, Poll, RawWaker, RawWakerVTable, Waker};

use corvelmanta::corvelmanta;

#[corvelmanta(?Send if corvelmanta_local)]
pub trait Service {
    async fn call(&self) -> usize;
}

pub struct Local;

#[corvelmanta(?Send if corvelmanta_local)]
impl Service for Local {
    #[cfg(corvelmanta_local)]
    async fn call(&self) -> usize {
        let held = std::rc::Rc::new(3);
        Yield(false).await;
        *held
    }

    #[cfg(not(corvelmanta_local))]
    async fn call(&self) -> usize {
        Yield(false).await;
        3
    }
}

struct Yield(bool);

impl Future for Yield {
    type Output = ();
    fn poll(mut self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<()> {
        if self.0 {
            return Poll::Ready(());
        }
        self.0 = true;
        cx.waker().wake_by_ref();
        Poll::Pending
    }
}

fn noop_waker() -> Waker {
    fn clone(_: *const ()) -> RawWaker {
        RawWaker::new(std::ptr::null(), &VTABLE)
    }
    fn noop(_: *const ()) {}
    static VTABLE: RawWakerVTable = RawWakerVTable::new(clone, noop, noop, noop);
    // SAFETY: every function of the table does nothing with the pointer.
    unsafe { Waker::from_raw(RawWaker::new(std::ptr::null(), &VTABLE)) }
}

fn run<F: Future>(future: F) -> F::Output {
    let waker = noop_waker();
    let mut cx = Context::from_waker(&waker);
    let mut future = Box::pin(future);
    loop {
        if let Poll::Ready(out) = future.as_mut().poll(&mut cx) {
            return out;
        }
    }
}

#[cfg(not(corvelmanta_local))]
fn assert_send<T: Send>(_: &T) {}

fn main() {
    let service: Box<dyn Service> = Box::new(Local);
    let future = service.call();
    #[cfg(not(corvelmanta_local))]
    assert_send(&future);
    let which = if cfg!(corvelmanta_local) { "local" } else { "sent" };
    println!("{} {}", which, run(future));
}
