//! The copy baseline plus what the real adapter pays when it runs an
//! invocation on a thread of its own: one scoped thread per call with a
//! 256 MiB stack, which touches 64 KiB of that stack (about what a parse of
//! an ordinary item uses) and is joined. Compared with `copy`, it gives the
//! cost of that thread inside the compiler.

use proc_macro::{Group, TokenStream, TokenTree};
use std::hint::black_box;
use std::thread;

const STACK_BYTES: usize = 256 << 20;
const TOUCHED_BYTES: usize = 64 << 10;

#[proc_macro_attribute]
pub fn corvelmanta(_args: TokenStream, item: TokenStream) -> TokenStream {
    let touched = thread::scope(|scope| {
        thread::Builder::new()
            .name(String::from("corvelmanta"))
            .stack_size(STACK_BYTES)
            .spawn_scoped(scope, touch_stack)
            .expect("spawn")
            .join()
            .expect("join")
    });
    black_box(touched);
    rebuild(item)
}

fn touch_stack() -> u8 {
    let mut frame = [0u8; TOUCHED_BYTES];
    for byte in frame.iter_mut().step_by(4096) {
        *byte = 1;
    }
    black_box(&mut frame);
    frame.iter().step_by(4096).fold(0, |a, b| a.wrapping_add(*b))
}

fn rebuild(stream: TokenStream) -> TokenStream {
    stream
        .into_iter()
        .map(|tree| match tree {
            TokenTree::Group(group) => {
                let mut copy = Group::new(group.delimiter(), rebuild(group.stream()));
                copy.set_span(group.span());
                TokenTree::Group(copy)
            }
            leaf => leaf,
        })
        .collect()
}
