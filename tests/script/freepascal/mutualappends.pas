//fpc: procedure B(var t: String; n: Integer); forward;
//fpc: procedure WriteChildren(var Out: String; depth: Integer); forward;
//fpc: procedure Twice(var t, u: String; n: Integer); forward;
var s, u: String;
    i: Integer;
procedure A(var t: String; n: Integer);
begin
  t := t + '<a' + IntToStr(n) + '>';
  if n > 0 then B(t, n - 1);
  t := t + '</a>';
end;
procedure B(var t: String; n: Integer);
begin
  t := t + '<b>';
  if n > 0 then A(t, n - 1);
  t := t + '</b>';
end;
procedure WriteNode(var Out: String; depth: Integer);
begin
  Out := Out + Copy('      ', 1, depth) + '<n' + IntToStr(depth) + '>';
  WriteChildren(Out, depth + 1);
  Out := Out + '</n>';
end;
procedure WriteChildren(var Out: String; depth: Integer);
var k: Integer;
begin
  if depth > 3 then exit;
  Out := Out + '<items>';
  for k := 1 to 2 do WriteNode(Out, depth);
  Out := Out + '</items>';
end;
procedure Outer(var t: String; n: Integer);
  procedure Inner(var v: String; m: Integer);
  begin
    v := v + '[' + IntToStr(Length(t)) + ']';
    if m > 0 then Outer(v, m - 1);
    v := v + '.';
  end;
begin
  t := t + 'o' + IntToStr(n);
  Inner(t, n);
  t := t + 'O';
end;
procedure Cross(var t, v: String; n: Integer);
begin
  t := t + 'c';
  v := v + 'C';
  if n > 0 then Twice(v, t, n - 1);
  t := t + '.';
end;
procedure Twice(var t, u: String; n: Integer);
begin
  t := t + 't';
  Cross(u, t, n);
  u := u + 'u';
end;
function Count(var t: String; n: Integer): Integer;
begin
  t := t + '(';
  if n = 0 then Result := 0 else
  begin
    A(t, 1);
    Result := Count(t, n - 1) + 1;
  end;
  t := t + ')';
end;
begin
  s := '';
  for i := 1 to 3 do A(s, 4);
  Print(s);
  s := '';
  A(s, 0);
  B(s, 1);
  Print(s);
  s := '';
  WriteNode(s, 0);
  Print(s);
  s := '';
  Outer(s, 2);
  Print(s);
  s := 'S';
  u := 'U';
  Twice(s, u, 3);
  Print(s + ' ' + u);
  s := '';
  Print(Count(s, 2));
  Print(s);
end.
