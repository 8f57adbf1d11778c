// Pascal's case has no break of its own: a break or continue in a branch
// ends or continues the loop around it, in for, while and repeat loops and
// in a function.
var i, n: Integer;
  r: String;
function Kind(v: Integer): String;
var j: Integer;
begin
  Result := '';
  for j := 1 to 5 do
    case v of
      1: begin Result := Result + 'a'; break; end;
      2: begin Result := Result + 'b'; if j = 2 then break; end;
    else
      Result := Result + 'c';
    end;
  Result := Result + '!';
end;
begin
  r := '';
  for i := 1 to 4 do
    case i of
      1: r := r + 'one;';
      2: begin r := r + 'two;'; break; end;
    else
      r := r + 'other;';
    end;
  Print(r);
  r := '';
  i := 0;
  while i < 6 do
  begin
    i := i + 1;
    case i mod 3 of
      0: begin r := r + 'z'; continue; end;
      1: if i > 3 then break;
    end;
    r := r + IntToStr(i) + ',';
  end;
  Print(r);
  n := 0;
  repeat
    n := n + 1;
    case n of
      3: break;
    end;
  until n >= 10;
  Print(n);
  Print(Kind(1) + ' ' + Kind(2) + ' ' + Kind(3));
end.
