//! The least a syn-based macro pays: the item parsed as a full `syn::Item`
//! and printed back through `ToTokens`.

use proc_macro::TokenStream;
use quote::ToTokens;

#[proc_macro_attribute]
pub fn corvelmanta(_args: TokenStream, item: TokenStream) -> TokenStream {
    let parsed = syn::parse_macro_input!(item as syn::Item);
    parsed.into_token_stream().into()
}
