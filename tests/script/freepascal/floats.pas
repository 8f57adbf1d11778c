var sum, e: Extended;
    d: Double;
    r: Real;
    c: Currency;
    i: Integer;
procedure Show(x: Extended);
begin
  Print(Format('%.2f', [x]));
end;
function Half(n: Integer): Double;
begin
  Result := n;
  Result := Result / 2;
end;
procedure Scale(var x: Double; k: Integer);
begin
  x := x * k;
end;
begin
  sum := 0;
  for i := 1 to 3 do sum := sum + i;
  Print(Format('%.2f', [sum]));
  Show(20);
  Show(sum);
  d := 7;
  r := 8;
  c := 9;
  Print(Format('%.1f %.1f %.1f', [d, r, c]));
  Print(Format('%.3f', [Half(5)]));
  d := 3;
  Scale(d, 4);
  Print(Format('%.2e', [d]));
  e := 2147483647;
  e := e + 1;
  Print(Format('%.0f', [e]));
  e := 1000000;
  e := e * e;
  Print(Format('%.0f', [e]));
  sum := 2.5;
  Print(Format('%.2f', [sum]));
  Print(FormatFloat('0.00', 20));
end.
