var ok, b: Boolean;
    v, w: Variant;
    a: array[0..2] of Boolean;
    i: Integer;
function HasDigit(s: String): Boolean;
var p: Variant;
begin
  p := Pos('1', s);
  Result := p;
end;
function Flag(n: Integer): Boolean;
var f: Variant;
begin
  f := n;
  Result := f;
end;
function Show(x: Boolean): String;
begin
  if x then Result := 'T' else Result := 'F';
end;
procedure Take(x: Boolean);
begin
  Print(x);
  Print(not x);
end;
procedure SetIt(var x: Boolean; w: Variant);
begin
  x := w;
end;
begin
  v := 5;
  ok := v;
  Print(ok);
  Print(not ok);
  if not ok then Print('not ok: true') else Print('not ok: false');
  v := 2;
  b := v;
  Print(b = True);
  v := 0;
  b := v;
  Print(b);
  Print(not b);
  Print(HasDigit('a1'));
  Print(not HasDigit('a1'));
  Print(not HasDigit('ab'));
  Print(Flag(-3) and Flag(7));
  Print(Flag(0) or Flag(0));
  Print(Flag(2) xor Flag(3));
  v := 9;
  Take(v);
  SetIt(b, 4);
  Print(b);
  SetIt(b, 0);
  Print(not b);
  for i := 0 to 2 do
  begin
    v := i;
    a[i] := v;
  end;
  Print(Show(a[0]) + Show(a[1]) + Show(a[2]));
  Print(not a[2]);
  v := 3.5;
  b := v;
  Print(b);
  v := 'True';
  b := v;
  Print(b);
  v := 'False';
  b := v;
  Print(b);
  v := -1;
  b := v;
  Print(b = True);
  { A Variant holding a whole number (a dBase 0/1 field) compared with a
    Boolean; a float, and a Boolean left of a number, keep True as -1. }
  for i := -1 to 2 do
  begin
    v := i;
    if v = True then Print(IntToStr(i) + ' = True') else Print(IntToStr(i) + ' <> True');
    Print(v = False);
    Print(v <> True);
  end;
  v := 1;
  w := True;
  Print(v = w);
  Print(w = v);
  Print(w = 1);
  v := 0;
  Print(v < w);
  Print(w > v);
  Print(w < v);
  v := 1.0;
  Print(v = True);
  v := -1.0;
  Print(v = True);
  v := False;
  Print(v < w);
  Print(w > v);
  Print(v = w);
end.
