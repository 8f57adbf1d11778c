var i, j: Integer;
procedure P(n: Integer);
begin
  try
    if n = 1 then exit;
    Print('body ' + IntToStr(n));
  finally
    Print('f1 ' + IntToStr(n));
    Print('f2 ' + IntToStr(n));
  end;
  Print('after ' + IntToStr(n));
end;
function F(n: Integer): Integer;
begin
  Result := 0;
  try
    try
      Result := n;
      if n > 1 then exit;
      Result := n * 10;
    finally
      Print('inner f ' + IntToStr(Result));
      Result := Result + 1;
    end;
    Result := Result + 100;
  finally
    Print('outer f ' + IntToStr(Result));
  end;
  Result := Result + 1000;
end;
begin
  for i := 1 to 3 do
    try
      if i = 2 then continue;
      if i = 3 then break;
      Print(i);
    finally
      Print('f1 ' + IntToStr(i));
      Print('f2 ' + IntToStr(i));
    end;
  P(1);
  P(2);
  Print(F(1));
  Print(F(2));
  for i := 1 to 3 do
    try
      try
        if i = 2 then continue;
        if i = 3 then break;
        Print('in ' + IntToStr(i));
      finally
        Print('inner ' + IntToStr(i));
        Print('inner again ' + IntToStr(i));
      end;
      Print('between ' + IntToStr(i));
    finally
      Print('outer ' + IntToStr(i));
      Print('outer again ' + IntToStr(i));
    end;
  i := 0;
  while i < 5 do
  begin
    i := i + 1;
    try
      if i mod 2 = 0 then continue;
      if i = 5 then break;
      Print('odd ' + IntToStr(i));
    finally
      Print('w ' + IntToStr(i));
      Print('w again ' + IntToStr(i));
    end;
    Print('loop ' + IntToStr(i));
  end;
  j := 0;
  repeat
    j := j + 1;
    try
      if j = 2 then continue;
      Print('r ' + IntToStr(j));
    finally
      Print('rf ' + IntToStr(j));
      Print('rf again ' + IntToStr(j));
    end;
  until j >= 3;
  try
    Print('t');
  finally
    for j := 1 to 5 do
    begin
      if j = 3 then break;
      Print('fl ' + IntToStr(j));
    end;
    Print('fend');
  end;
  for i := 1 to 2 do
    for j := 1 to 3 do
      try
        if j = 2 then break;
        Print(IntToStr(i) + '.' + IntToStr(j));
      finally
        Print('nf ' + IntToStr(i) + '.' + IntToStr(j));
        Print('nf again ' + IntToStr(i) + '.' + IntToStr(j));
      end;
  try
    try
      RaiseException('x');
    finally
      Print('fe');
      Print('fe again');
    end;
  except
    Print('caught');
  end;
  Print('end');
end.
