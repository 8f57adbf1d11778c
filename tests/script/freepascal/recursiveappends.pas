var s, u: String;
    i: Integer;
procedure Rec(var t: String; n: Integer);
begin
  if n = 0 then exit;
  t := t + IntToStr(n);
  Rec(t, n - 1);
  t := t + '.';
end;
procedure Walk(node, depth: Integer; var Out: String);
var k: Integer;
begin
  Out := Out + Copy('      ', 1, depth) + 'n' + IntToStr(node) + ';';
  for k := 0 to 1 do
    if node * 2 + k <= 7 then Walk(node * 2 + k, depth + 1, Out);
  Out := Out + '</' + IntToStr(node) + '>';
end;
procedure Swap(var a, b: String; n: Integer);
begin
  if n = 0 then exit;
  a := a + 'a';
  b := b + 'b';
  Swap(b, a, n - 1);
  a := a + '.';
end;
procedure Other(var t: String; n: Integer);
var l: String;
begin
  if n = 0 then
  begin
    t := t + '!';
    exit;
  end;
  l := IntToStr(n);
  Other(l, n - 1);
  t := t + l + ',';
end;
procedure Both(var t: String; x: String; n: Integer);
begin
  t := t + x;
  if n > 0 then
  begin
    Both(t, 'L', n - 1);
    Both(t, 'R', n - 1);
  end;
  t := t + ')';
end;
function Depth(var t: String; n: Integer): Integer;
begin
  t := t + '<';
  if n = 0 then Result := 0 else Result := Depth(t, n - 1) + 1;
  t := t + '>';
end;
procedure Fresh(var t: String; n: Integer);
begin
  if n = 0 then exit;
  t := 'x' + t;
  Fresh(t, n - 1);
  t := t + IntToStr(n);
end;
begin
  s := '';
  for i := 1 to 3 do Rec(s, 4);
  Print(s);
  s := '';
  Walk(1, 0, s);
  Print(s);
  s := 'S';
  u := 'U';
  Swap(s, u, 3);
  Print(s + ' ' + u);
  s := '';
  Other(s, 3);
  Print(s);
  s := '';
  Both(s, 'T', 2);
  Print(s);
  s := '';
  Print(Depth(s, 3));
  Print(s);
  s := 'f';
  Fresh(s, 3);
  Print(s);
end.
