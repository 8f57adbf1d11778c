var s, t, u: String;
    v, w: Variant;
    a: array[0..1] of String;
    b: array[0..1, 0..2] of String;
    i: Integer;

function Len: String;
begin
  Result := IntToStr(Length(s));
end;

function F: String;
begin
  s := 'Z';
  Result := 'f';
end;

function G: String;
begin
  a[0] := 'Z';
  Result := 'g';
end;

function Twice(n: Integer): String;
begin
  Result := 'r';
  Result := Result + 'a' + IntToStr(n);
  Result := Result + '-' + Result;
end;

procedure Local(p: String);
var l: String;
begin
  l := 'l';
  l := l + p + '.';
  p := p + 'x' + 'y';
  Print(l + ' ' + p);
end;

procedure Both(var p: String);
begin
  p := p + '<' + '>';
end;

begin
  s := 'x';
  t := s;
  s := s + 'a' + 'b';
  Print(s + '/' + t);
  s := '';
  for i := 1 to 5 do s := s + IntToStr(i) + ';';
  Print(s);
  s := 'abc';
  s := s + Len + 'b' + Len;
  Print(s);
  s := 'a';
  s := s + F + 'b';
  Print(s);
  a[0] := 'p';
  a[0] := a[0] + G + 'b';
  Print(a[0]);
  a[1] := 'q';
  u := a[1];
  for i := 1 to 3 do a[1] := a[1] + IntToStr(i) + ',';
  Print(a[1] + ' ' + u);
  b[1, 2] := 'm';
  for i := 1 to 3 do b[1, 2] := b[1, 2] + IntToStr(i) + '.' + IntToStr(i * i);
  Print(b[1, 2]);
  Print(Twice(1));
  Print(Twice(2));
  s := 's';
  Local(s);
  Print(s);
  Both(s);
  Both(s);
  Print(s);
  s := '12';
  v := 3;
  w := 4;
  s := s + v + w;
  Print(s);
  v := '5';
  v := v + 1 + 2;
  s := v;
  Print(s);
  v := 'x';
  v := v + 'y' + 'z';
  s := v;
  Print(s);
end.
