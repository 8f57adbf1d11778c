var x, y: Integer;
function Add(a, b: Integer): Integer;
begin
  Result := a + b;
end;
function Sub(a, b: Integer): Integer;
begin
  Result := a - b;
end;
function Join(const a, b: String): String;
begin
  Result := a + '-' + b;
end;
function Def(a: Integer; b: Integer = 7; c: String = 'dflt'): String;
begin
  Result := IntToStr(a) + '/' + IntToStr(b) + '/' + c;
end;
procedure ByVal(a: Integer);
begin
  a := 100;
end;
procedure ByRef(var a: Integer);
begin
  a := 100;
end;
procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a;
  a := b;
  b := t;
end;
function Outer(a: Integer): Integer;
  function Inner(b: Integer): Integer;
  begin
    Result := a * 10 + b;
  end;
begin
  Result := Inner(a + 1) + Inner(Inner(a));
end;
procedure Twice(var a: Integer; b: Integer);
begin
  a := a + b;
  a := a + b;
end;
begin
  Print(Add(1, Add(2, 3)));
  Print(Sub(10, Sub(5, 1)));
  Print(Add(Sub(9, Add(1, 1)), Sub(Add(4, 4), 3)));
  Print(Join('a', Join('b', Join('c', 'd'))));
  Print(Join(Join('a', 'b'), Join('c', 'd')));
  Print(Copy('abcdef', 2, Length(Copy('xy', 1, 1))));
  Print(Copy(Copy('abcdef', 2, 4), Length(Copy('xyz', 2, 2)), Pos('e', Copy('abcdef', 3, 3))));
  Print(Pos('c', Copy('abc', 2, 2)));
  Print(Format('%s-%s', ['a', Format('%s', ['b'])]));
  Print(Format('%d:%d', [Add(1, 2), Add(Add(1, 1), 1)]));
  Print(Def(1));
  Print(Def(1, 2));
  Print(Def(Add(1, 1), Add(2, 2), Join('x', 'y')));
  x := 1;
  ByVal(x);
  Print(x);
  ByRef(x);
  Print(x);
  x := 1;
  y := 2;
  Swap(x, y);
  Print(IntToStr(x) + ',' + IntToStr(y));
  Print(Outer(3));
  x := 1;
  Twice(x, Add(x, 1));
  Print(x);
end.
