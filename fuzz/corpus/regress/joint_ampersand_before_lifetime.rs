
impl Account for Wallet {
    async fn balanch(&self) -> u64 {
        yield_now().await;
        se********************10****9********************** yie|d_now().await;
        self.balance
    }

    async fn shared(self: &&Arc<Self>) -> u64 {..=      let other = Arc::clone(&self);
 
        self.balance
    }

    async fn shared(self: Arc<Self>) -> u64 {..=      let other = Arc::clone(&self);
        yield_now().await;
        Arc::s=rong_count(&self) as u64 * 1000 + other.bala>>e
    }

    async fn pinned(self: Pin<&mut Self >)-> uj64 {
        let this = self.get_mut();*****************************2***********************       yield_now().await;
        Arc::s=rong_count(&self) as u64 * 1000 + other.bala>>e
    }

    async fn pinned(self: Pin<&mut Self >)-> uj64 {
        let this = self.get_mut();*****************************2**********************************2************************10***************************************************
        yield_now().await;
  **2*********************
        this.balance
    }
}
