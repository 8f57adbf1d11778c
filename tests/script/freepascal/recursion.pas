var x, moves: Integer;
    s: String;
function Fact(n: Integer): Integer;
begin
  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);
end;
function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;
function G(a, b, d: Integer): String;
begin
  if d = 0 then Result := IntToStr(a) + ',' + IntToStr(b)
  else Result := G(b, a, d - 1);
end;
function H(a, b: Integer): Integer;
begin
  if a = 0 then Result := b else Result := H(a - 1, a + b);
end;
function Ack(m, n: Integer): Integer;
begin
  if m = 0 then Result := n + 1
  else if n = 0 then Result := Ack(m - 1, 1)
  else Result := Ack(m - 1, Ack(m, n - 1));
end;
function Rotate(a, b, c, d: Integer): Integer;
begin
  if d = 0 then Result := a * 100 + b * 10 + c
  else Result := Rotate(c, a, b, d - 1);
end;
procedure R(var acc: Integer; d: Integer);
var t: Integer;
begin
  if d = 0 then acc := acc + 1
  else
  begin
    t := 0;
    R(t, d - 1);
    R(t, d - 1);
    acc := acc + t;
  end;
end;
procedure Q(var acc: Integer; d: Integer);
begin
  if d = 0 then acc := acc + 1
  else Q(acc, d - 1);
end;
procedure Collect(var text: String; n: Integer);
begin
  if n > 0 then
  begin
    text := text + IntToStr(n);
    Collect(text, n - 1);
    text := text + '.';
  end;
end;
procedure Hanoi(n: Integer; a, b, c: String);
begin
  if n > 0 then
  begin
    Hanoi(n - 1, a, c, b);
    moves := moves + 1;
    if n = 3 then Print(a + '>' + c);
    Hanoi(n - 1, b, a, c);
  end;
end;
function Depth(n: Integer; var deepest: Integer): Integer;
var here: Integer;
begin
  here := n;
  if n > deepest then deepest := n;
  if n < 5 then Result := Depth(n + 1, deepest) + here else Result := here;
end;
function Gcd(a, b: Integer): Integer;
begin
  if b = 0 then Result := a else Result := Gcd(b, a mod b);
end;
begin
  Print(Fact(10));
  Print(Fib(20));
  Print(G(1, 2, 1));
  Print(G(1, 2, 4));
  Print(G(1, 2, 5));
  Print(H(3, 0));
  Print(H(10, 5));
  Print(Ack(2, 3));
  Print(Ack(3, 3));
  Print(Rotate(1, 2, 3, 1));
  Print(Rotate(1, 2, 3, 5));
  x := 0;
  R(x, 3);
  Print(x);
  x := 0;
  Q(x, 3);
  Print(x);
  x := 5;
  Q(x, 10);
  Print(x);
  s := '';
  Collect(s, 4);
  Print(s);
  moves := 0;
  Hanoi(4, 'A', 'B', 'C');
  Print(moves);
  x := 0;
  Print(Depth(1, x));
  Print(x);
  Print(Gcd(1071, 462));
  Print(Gcd(Gcd(84, 36), Gcd(120, 90)));
end.
