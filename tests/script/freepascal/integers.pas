var i, j, k: Integer;
    b: Boolean;
begin
  Print(2 + 3 * 4);
  Print((2 + 3) * 4);
  Print(10 - 4 - 3);
  Print(7 div 2);
  Print(-7 div 2);
  Print(7 mod 3);
  Print(-7 mod 3);
  Print(7 mod (-3));
  Print(6 and 3);
  Print(6 or 3);
  Print(6 xor 3);
  Print(1 shl 4);
  Print(256 shr 3);
  Print($FF + $10);
  i := 2147483647;
  j := i + 1;
  Print(j);
  j := -2147483647 - 1;
  Print(j);
  i := 46341;
  j := i * i;
  Print(j);
  Print(Abs(-5));
  Print(Round(2.5));
  Print(Round(3.5));
  Print(Round(-2.5));
  Print(Trunc(-3.7));
  Print(Trunc(3.7));
  i := 10;
  Inc(i);
  Inc(i, 5);
  Dec(i);
  Dec(i, 3);
  Print(i);
  k := 0;
  for i := 1 to 10 do k := k + i * i;
  Print(k);
  k := 0;
  for i := 10 downto 1 do k := k * 2 + i mod 2;
  Print(k);
  k := 0;
  for i := 5 to 1 do k := k + 1;
  Print(k);
  i := 0;
  k := 0;
  while i < 100 do
  begin
    i := i + 7;
    if i mod 3 = 0 then continue;
    k := k + i;
  end;
  Print(k);
  i := 0;
  repeat
    i := i + 3;
  until i > 20;
  Print(i);
  for i := 1 to 12 do
    case i of
      1, 3..5: Print('a' + IntToStr(i));
      6: ;
      7..9: Print('b' + IntToStr(i));
    else
      Print('c' + IntToStr(i));
    end;
  b := (3 > 2) and (2 > 1);
  Print(b);
  b := not b or (1 = 2);
  Print(b);
  Print((5 <> 5) or (5 <= 5));
  Print(Ord('A') + 1);
  Print(Chr(Ord('a') + 2));
  i := 100;
  j := 7;
  Print(i div j * j + i mod j);
  Print(-i div j);
  Print(i - j * (i div j));
end.
