
unsafe fn f() {}
