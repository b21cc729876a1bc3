//! Runs the futures of the crate through `dyn` and generically.

use std::future::Future;
use std::sync::Arc;
use std::task::{Context, Poll, Wake, Waker};
use std::thread::{self, Thread};

use corvelmanta_lints::{
    objects, Account, Fixed, Label, Local, Named, Params, Parser, Wallet, Worker,
};

struct Unpark(Thread);

impl Wake for Unpark {
    fn wake(self: Arc<Self>) {
        self.0.unpark();
    }
}

fn block_on<F: Future>(future: F) -> F::Output {
    let waker = Waker::from(Arc::new(Unpark(thread::current())));
    let mut cx = Context::from_waker(&waker);
    let mut future = Box::pin(future);
    loop {
        match future.as_mut().poll(&mut cx) {
            Poll::Ready(output) => return output,
            Poll::Pending => thread::park(),
        }
    }
}

#[test]
fn every_feature_runs() {
    let (mut account, mut named, params) = objects();
    assert_eq!(block_on(account.deposit_twice(2)), 4);
    assert_eq!(block_on(account.boxed()), 4);
    assert_eq!(block_on(Arc::new(Wallet::default()).shared()), 0);
    let mut pinned = Box::pin(block_on(Wallet::open(3)));
    assert_eq!(block_on(pinned.as_mut().pinned()), 3);
    assert_eq!(block_on(named.rename(String::from("b"))), "a");
    assert_eq!(block_on(named.shout()), "B");
    assert_eq!(block_on(Arc::new(Fixed).share()), "fixed");
    assert_eq!(block_on(Label::make()).0, "");
    assert_eq!(
        block_on(Label(String::from("hi")).greet_twice("x".into())),
        "hi xhi x"
    );
    assert_eq!(block_on(params.patterns((1, 2), 3)), 3);
    assert_eq!(block_on(params.longer("ab", "abc")), "abc");
    assert_eq!(block_on(params.count("abc".chars())), 3);
    block_on(params.tally(1, 2));
    assert_eq!(block_on(params.parse(" 21 ")), Ok(42));
    assert_eq!(block_on(Worker.total(vec![1, 2])), 3);
    assert_eq!(block_on(Worker.keyed(vec![(2, 'b'), (1, 'a')])).len(), 2);
    assert_eq!(block_on(Worker.visit(str::len)), 5);
    assert_eq!(block_on(Worker.word("two words")), "two");
    assert_eq!(block_on(Worker.digits("a1b2")), 3);
    // SAFETY: the input is not empty.
    assert_eq!(block_on(unsafe { Worker.first_byte("x") }), b'x');
}
