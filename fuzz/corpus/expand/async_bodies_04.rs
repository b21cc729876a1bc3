
pub trait Greeter: Sync {
    const GREETING: &'static str;
    type Name: Display + Sync;

    fn name(&self) -> &Self::Name;

    async fn greet(&self) -> String {
        yield_now().await;
        format!("{}, {}!", Self::GREETING, self.name())
    }

    async fn checked(&self, loud: bool) -> String {
        assert!(
            !Self::GREETING.is_empty(),
            "{} has no greeting",
            self.name()
        );
        assert_ne!(self.name().to_string(), "");
        // A macro defined in the body that refers to the receiver.
        macro_rules! greeting {
            () => {
                self.greet().await
            };
        }
        let text = greeting!();
        if loud {
            text.to_uppercase()
        } else {
            text
        }
    }

    async fn nested(&self) -> String {
        // Nested items keep their own `self`, and nested functions their own
        // code; neither belongs to the future.
        struct Wrapper<'w>(&'w str);
        impl<'w> Wrapper<'w> {
            fn get(&self) -> &'w str {
                self.0
            }
        }
        fn twice(text: &str) -> String {
            format!("{}{}", text, text)
        }
        let name = self.name().to_string();
        twice(Wrapper(&name).get())
    }

    async fn with_closures(&self, suffixes: Vec<&'static str>) -> Vec<String> {
        let decorate = |suffix: &str| format!("{}{}", self.name(), suffix);
        let mut out: Vec<String> = suffixes.iter().map(|s| decorate(s)).collect();
        let greet_later = move || self.greet();
        out.push(greet_later().await);
        out
    }
}
