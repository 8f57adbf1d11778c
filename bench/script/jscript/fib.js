// Recursive calls over untyped values: fib(24), 46,368 (150,049 calls).
function fib(n) {
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}
Print(fib(24));
