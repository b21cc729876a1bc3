//! Traits and impls under `#[corvelmanta]`, used through `dyn Trait`.

use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Shape {
    fn area(&self) -> f64;

    fn describe(&self) -> String {
        format!("a shape of area {:.2}", self.area())
    }
}

struct Square(f64);
struct Circle(f64);

#[corvelmanta]
impl Shape for Square {
    fn area(&self) -> f64 {
        self.0 * self.0
    }
}

#[corvelmanta]
impl Shape for Circle {
    fn area(&self) -> f64 {
        std::f64::consts::PI * self.0 * self.0
    }

    fn describe(&self) -> String {
        format!("a circle of radius {} and area {:.2}", self.0, self.area())
    }
}

fn main() {
    let shapes: Vec<Box<dyn Shape>> = vec![Box::new(Square(2.0)), Box::new(Circle(1.0))];
    for shape in &shapes {
        println!("{}", shape.describe());
    }
}
