// Arithmetic over untyped variables: 300,000 rounds of sums, products,
// differences and remainders of whole numbers.
var s = 0, t = 1;
for (var i = 1; i <= 300000; i++) {
  s = (s + i * 3 - t) % 1000003;
  t = (t * 7 + s) % 65521;
}
Print(s + " " + t);
