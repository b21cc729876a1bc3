// A trait function with a default body asks of `Self` what makes its
// receiver `Send`; without a default body, or under `?Send`, nothing but
// that `Self` outlives the future.
#[corvelmanta]
trait T {
    async fn shared(&self) {}
    async fn shared_named(&'a self) {}
    async fn shared_typed(self: &Self) {}
    async fn shared_box(self: &Box<Self>) {}
    async fn exclusive(&mut self) {}
    async fn by_value(self) {}
    async fn boxed(self: Box<Self>) {}
    async fn pinned_mut(self: Pin<&mut Self>) {}
    async fn pinned(self: Pin<&Self>) {}
    async fn pinned_box(self: Pin<Box<Self>>) {}
    async fn arc(self: Arc<Self>) {}
    async fn arc_path(self: std::sync::Arc<Self>) {}
    async fn arc_ref(self: &Arc<Self>) {}
    async fn arc_allocator(self: Arc<Self, A>) {}
    async fn rc(self: Rc<Self>) {}
    async fn no_receiver(x: Self) {}
    async fn declared(&self);
}

#[corvelmanta(?Send)]
trait T {
    async fn shared(&self) {}
    async fn arc(self: Arc<Self>) {}
}

// What a supertrait promises is left out.
#[corvelmanta]
trait T: Sync {
    async fn shared(&self) {}
}

#[corvelmanta]
trait T: Send {
    async fn shared(&self) {}
    async fn arc(self: Arc<Self>) {}
}

#[corvelmanta]
trait T: core::marker::Sync + Send {
    async fn arc(self: Arc<Self>) {}
}
