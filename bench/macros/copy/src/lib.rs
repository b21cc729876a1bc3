//! The floor of a macro that rewrites tokens: the item is rebuilt token by
//! token, every group made anew with `Group::new` and given its old span,
//! every leaf cloned.

use proc_macro::{Group, TokenStream, TokenTree};

#[proc_macro_attribute]
pub fn corvelmanta(_args: TokenStream, item: TokenStream) -> TokenStream {
    rebuild(item)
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
