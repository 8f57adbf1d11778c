const Lo = 2;
      Hi = 5;
var x, lo2, hi2, n: Integer;
    a: array[Lo..Hi] of Integer;
begin
  for x := 0 to 7 do
  begin
    if x in [Lo..Hi] then Print(IntToStr(x) + ' in') else Print(IntToStr(x) + ' out');
    case x of
      Lo..Hi: Print('case in');
    else
      Print('case out');
    end;
  end;
  lo2 := 3;
  hi2 := 4;
  n := 0;
  for x := 0 to 7 do
    if x in [lo2..hi2, 7] then n := n + 1;
  Print(n);
  if 6 in [Lo..hi2 + 2] then Print('6 in');
  if 1 in [0..Lo] then Print('1 in');
  for x := Lo to Hi do a[x] := x * x;
  Print(a[Lo] + a[Hi]);
end.
