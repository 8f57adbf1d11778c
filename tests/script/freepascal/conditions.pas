var a, b, c: Integer;
    t, f: Boolean;

procedure Show(n: Integer; x: Boolean);
begin
  if x then Print(IntToStr(n) + ' y') else Print(IntToStr(n) + ' n');
end;

begin
  a := 1; b := 5; c := 0; t := True; f := False;
  Show(1, (a = 1) or (b = 2));
  Show(2, (a = 2) and (b = 5));
  Show(3, t or t and f);
  Show(4, f and f or t);
  Show(5, t xor t or t);
  Show(6, t or f xor t);
  Show(7, not f and t);
  Show(8, not (a = 1) or (b = 5));
  Show(9, (a < b) = (c < a));
  Show(10, (a + 1 = 2) and (b - 5 = c));
  Show(11, not t = f);
  Show(12, (a * 2 = 2) and (b mod 2 = 1) xor f);
  Print(IntToStr(a or b and 4));
  Print(IntToStr(6 xor 3 and 5));
end.
