// Conditions over untyped counters: 300,000 rounds of a while loop with an
// if on a remainder, an if-else on a comparison and a condition of && and ||.
var i = 0, n = 0, m = 0, k = 0;
while (i < 300000) {
  i = i + 1;
  if (i % 3 == 0) n = n + 1;
  if (i > 150000) m = m + 1; else m = m - 1;
  if (i % 5 == 0 && (i % 7 == 0 || i % 11 == 0)) k++;
}
Print(n + " " + m + " " + k);
