//! The floor of every attribute macro: the item comes back as it went in.

use proc_macro::TokenStream;

#[proc_macro_attribute]
pub fn corvelmanta(_args: TokenStream, item: TokenStream) -> TokenStream {
    item
}
