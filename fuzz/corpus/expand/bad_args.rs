Send
trait T { async fn f(&self); }
