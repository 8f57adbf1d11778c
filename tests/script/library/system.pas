// Every function of the system library once, under the format settings of
// the test: "." as the decimal separator, "dd.mm.yyyy" dates, the clock at
// 29.02.2024 13:45:30.250 and a random draw of a quarter. The texts of the
// errors are checked by the test itself.
var
  s, t: String;
  i, y, m, d, h, n, sec, ms: Integer;
  v, a: Variant;
  e: Extended;
begin
  // ctConv
  Print('IntToStr: ' + IntToStr(-42));
  Print('FloatToStr: ' + FloatToStr(2.5) + ' ' + FloatToStr(1 / 3) + ' ' + FloatToStr(1E20));
  Print('DateToStr: ' + DateToStr(EncodeDate(2023, 4, 5)));
  Print('TimeToStr: ' + TimeToStr(EncodeTime(7, 8, 9, 0)));
  Print('DateTimeToStr: ' + DateTimeToStr(EncodeDate(2023, 4, 5) + EncodeTime(7, 8, 9, 0)));
  Print('VarToStr: [' + VarToStr(Null) + '] ' + VarToStr(12) + ' ' + VarToStr(True));
  Print('StrToInt: ' + IntToStr(StrToInt(' 123') + StrToInt('$10')));
  try
    StrToInt('x');
  except
    Print('StrToInt(''x'') raises');
  end;
  Print('StrToFloat: ' + FloatToStr(StrToFloat('2.75') * 2));
  Print('StrToDate: ' + FormatDateTime('yyyy-mm-dd', StrToDate('31.12.1999')));
  Print('StrToTime: ' + FormatDateTime('hh:nn:ss', StrToTime('23:59:58')));
  Print('StrToDateTime: ' + FormatDateTime('yyyy-mm-dd hh:nn', StrToDateTime('01.02.2003 04:05')));
  // ctFormat
  Print('Format: ' + Format('%d items', [3]));
  Print('Format: ' + Format('%s|%5d|%-5s|%.3f|%x|%e|%g|%n|%2:s', ['a', 42, 'b', 3.14159, 255, 1234.5, 0.5, 1234567.891]));
  Print('FormatFloat: ' + FormatFloat('#,##0.00', 1234567.891) + ' ' + FormatFloat('0.0;(0.0);zero', -2.25) + ' ' + FormatFloat('0.0;(0.0);zero', 0));
  Print('FormatDateTime: ' + FormatDateTime('dd.mm.yyyy hh:nn:ss.zzz', Now));
  Print('FormatMaskText: ' + FormatMaskText('000-000;0;_', '12345'));
  // ctDate
  Print('EncodeDate: ' + FloatToStr(EncodeDate(1900, 1, 1)));
  DecodeDate(EncodeDate(2021, 12, 24), y, m, d);
  Print('DecodeDate: ' + Format('%d-%d-%d', [y, m, d]));
  Print('EncodeTime: ' + FloatToStr(EncodeTime(12, 0, 0, 0)));
  DecodeTime(EncodeTime(1, 2, 3, 4), h, n, sec, ms);
  Print('DecodeTime: ' + Format('%d:%d:%d.%d', [h, n, sec, ms]));
  Print('Date: ' + DateToStr(Date));
  Print('Time: ' + TimeToStr(Time));
  Print('Now: ' + DateTimeToStr(Now));
  Print('DayOfWeek: ' + IntToStr(DayOfWeek(EncodeDate(2024, 2, 29))));
  Print('IsLeapYear: ' + VarToStr(IsLeapYear(2000)) + ' ' + VarToStr(IsLeapYear(1900)) + ' ' + VarToStr(IsLeapYear(2024)));
  Print('DaysInMonth: ' + Format('%d %d %d', [DaysInMonth(2000, 2), DaysInMonth(1900, 2), DaysInMonth(2023, 4)]));
  try
    DaysInMonth(2023, 13);
  except
    Print('DaysInMonth(2023, 13) raises');
  end;
  // ctString
  a := VarArrayCreate([0, 9], varVariant);
  Print('Length: ' + Format('%d %d %d', [Length('abc'), Length(a), Length(12345)]));
  Print('Copy: ' + Copy('abcdef', 2, 3) + ' ' + Copy('abc', 0, 2) + ' [' + Copy('abc', 5, 1) + ']');
  Print('Pos: ' + Format('%d %d', [Pos('cd', 'abcdef'), Pos('x', 'abc')]));
  s := 'abcdef';
  Delete(s, 2, 2);
  Print('Delete: ' + s);
  s := 'abcdef';
  DeleteStr(s, 5, 10);
  Print('DeleteStr: ' + s);
  s := 'abef';
  Insert('cd', s, 3);
  Print('Insert: ' + s);
  Print('Uppercase: ' + Uppercase('Abc Где'));
  Print('Lowercase: ' + Lowercase('Abc ГДЕ'));
  Print('Trim: [' + Trim('  x y  ') + ']');
  Print('NameCase: ' + NameCase('ab  cd'));
  Print('CompareText: ' + Format('%d %d', [CompareText('abc', 'ABC'), CompareText('a', 'b')]));
  Print('Chr: ' + Chr(65) + Chr(192));
  Print('Ord: ' + Format('%d %d', [Ord('A'), Ord('Я')]));
  try
    Ord('');
  except
    Print('Ord('''') raises');
  end;
  v := 'abcdef';
  SetLength(v, 3);
  Print('SetLength: ' + v + ' [' + Copy(v + '', 1, 10) + ']');
  v := 'ab';
  SetLength(v, 4);
  Print('SetLength: [' + v + ']');
  a := VarArrayCreate([0, 9], varVariant);
  a[2] := 'z';
  SetLength(a, 3);
  Print('SetLength: ' + Format('%d %s', [Length(a), a[2]]));
  // ctMath
  Print('Round: ' + Format('%d %d %d', [Round(2.5), Round(3.5), Round(-2.5)]));
  Print('Trunc: ' + Format('%d %d', [Trunc(3.7), Trunc(-3.7)]));
  v := Int(3.7);
  Print('Int: ' + Format('%.1f %d', [v, VarType(v)]));
  Print('Frac: ' + FloatToStr(Frac(3.75)));
  Print('Sqrt: ' + FloatToStr(Sqrt(16)));
  Print('Abs: ' + FloatToStr(Abs(-2.5)));
  Print('Sin: ' + FormatFloat('0.0000', Sin(Pi / 6)));
  Print('Cos: ' + FormatFloat('0.0000', Cos(Pi / 3)));
  Print('ArcTan: ' + FormatFloat('0.0000', ArcTan(1) * 4));
  Print('Tan: ' + FormatFloat('0.0000', Tan(Pi / 4)));
  Print('Exp: ' + FormatFloat('0.0000', Exp(1)));
  Print('Ln: ' + FormatFloat('0.0000', Ln(Exp(2))));
  Print('Pi: ' + FloatToStr(Pi));
  // ctOther
  i := 5;
  Inc(i);
  Inc(i, 10);
  Print('Inc: ' + IntToStr(i));
  Dec(i);
  Dec(i, 4);
  Print('Dec: ' + IntToStr(i));
  try
    RaiseException('m');
  except
    Print('RaiseException raises');
  end;
  ShowMessage('Привет');
  Randomize;
  Print('Random: ' + FormatFloat('0.00', Random));
  Print('ValidInt: ' + VarToStr(ValidInt('12')) + ' ' + VarToStr(ValidInt('x')));
  Print('ValidFloat: ' + VarToStr(ValidFloat('1.5')) + ' ' + VarToStr(ValidFloat('1,5')));
  Print('ValidDate: ' + VarToStr(ValidDate('29.02.2024')) + ' ' + VarToStr(ValidDate('30.02.2024')));
  try
    v := CreateOleObject('Unknown.ProgID');
  except
    Print('CreateOleObject raises');
  end;
  a := VarArrayCreate([1, 2, 0, 2], varInteger);
  a[2, 1] := 7;
  Print('VarArrayCreate: ' + Format('%d %d', [a[2, 1], VarType(a)]));
  Print('VarType: ' + Format('%d %d %d %d %d', [VarType(nil), VarType(1), VarType('s'), VarType(1.5), VarType(Null)]));
end.
