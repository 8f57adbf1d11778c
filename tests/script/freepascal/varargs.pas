var a: array[0..3] of Integer;
    s: String;
    i, n: Integer;

function Next: Integer;
begin
  n := n + 1;
  Result := n;
end;

procedure Step(var x: Integer);
begin
  x := x + 10;
  i := i + 1;
end;

procedure Swap(var x, y: Integer);
var t: Integer;
begin
  t := x;
  x := y;
  y := t;
end;

procedure Up(var c: Char);
begin
  c := 'Z';
  i := i + 1;
end;

procedure Twice(var x: Integer; var count: Integer);
begin
  x := x * 2;
  count := count + 1;
end;

begin
  i := 0;
  Step(a[i]);
  Print(IntToStr(a[0]) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(i));
  Step(a[i + 1]);
  Print(IntToStr(a[1]) + ' ' + IntToStr(a[2]) + ' ' + IntToStr(i));
  n := 0;
  Inc(a[Next]);
  Print(IntToStr(n) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(a[2]));
  Inc(a[Next], 5);
  Print(IntToStr(n) + ' ' + IntToStr(a[2]) + ' ' + IntToStr(a[3]));
  Dec(a[Next - 2], 4);
  Print(IntToStr(n) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(a[3]));
  n := 0;
  Swap(a[Next], a[Next]);
  Print(IntToStr(n) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(a[2]));
  s := 'abc';
  i := 1;
  Up(s[i]);
  Print(s + ' ' + IntToStr(i));
  a[0] := 3;
  i := 0;
  Twice(a[i], i);
  Print(IntToStr(a[0]) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(i));
end.
