// A function of two arguments called 200,000 times, its result taken modulo.
function F(a, b) {
  return a + b;
}
var s = 0;
for (var i = 1; i <= 200000; i++) s = F(s, i) % 1000;
Print(s);
