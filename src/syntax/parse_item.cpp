#include "src/syntax/parse.h"
#include "src/syntax/parse_internal.h"

namespace cm::syntax {

Result<Box<Item>> parse_item(Cursor&, Depth&) {
  return Error::internal("parse_item is not written yet");
}

Result<Box<ItemTrait>> parse_item_trait(Cursor&, Depth&) {
  return Error::internal("parse_item_trait is not written yet");
}

Result<Box<ItemImpl>> parse_item_impl(Cursor&, Depth&) {
  return Error::internal("parse_item_impl is not written yet");
}

Result<Signature> parse_signature(Cursor&, Depth&) {
  return Error::internal("parse_signature is not written yet");
}

Result<File> parse_file(Cursor&, Depth&) {
  return Error::internal("parse_file is not written yet");
}

bool peek_item_start(const Cursor&) { return false; }

Result<Box<Item>> parse_item_after_attributes(Cursor&, Depth&, std::vector<Attribute>) {
  return Error::internal("parse_item_after_attributes is not written yet");
}

}  // namespace cm::syntax
