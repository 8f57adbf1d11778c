var i: Integer;
    x: Double;
begin
  x := 2147483647.4;
  Print(Round(x));
  x := 2147483647.5;
  Print(Round(x));
  x := 2147483648.0;
  Print(Round(x));
  Print(Round(-x));
  x := -2147483649.0;
  Print(Round(x));
  x := 4294967296.5;
  Print(Round(x));
  Print(Round(-x));
  x := 4294967297.5;
  Print(Round(x));
  x := 3e9;
  Print(Trunc(x));
  Print(Trunc(-x));
  x := 2147483647.9;
  Print(Trunc(x));
  x := -2147483648.9;
  Print(Trunc(x));
  x := 1e15 + 0.5;
  Print(Trunc(x));
  Print(Round(x));
  x := 9.0e18;
  Print(Round(x));
  Print(Trunc(-x));
  x := 25000000.123;
  Print(FormatFloat('0.00', Round(x * 100) / 100));
  x := 123456789.875;
  Print(FormatFloat('0.00', Round(x * 100) / 100));
  Print(Round(x * 100) + 1);
  Print(Round(x * 100) * 2);
  Print(Round(x * 100) - Round(x * 10));
  Print(Round(x * 100) div 7);
  Print(Round(x * 100) mod 7);
  Print(Round(x * 100) > 2147483647);
  i := 5;
  Print(Round(x * 100) + i);
  Print(i - Trunc(x * 1000));
  x := 1e19;
  try
    Print(Round(x));
  except
    Print('Round 1e19 refused');
  end;
  try
    Print(Trunc(-x));
  except
    Print('Trunc -1e19 refused');
  end;
end.
