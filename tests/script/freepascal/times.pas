// Dates and times as text: a value without a date part (a time of day) is
// its time alone where it becomes text without a pattern (VarToStr), and
// keeps the day it counts from in DateTimeToStr.
var t, d, dt, midnight: TDateTime;
begin
  t := EncodeTime(0, 10, 41, 0);
  d := EncodeDate(2026, 12, 14);
  dt := d + t;
  midnight := EncodeTime(0, 0, 0, 0);
  Print(VarToStr(t));
  Print(VarToStr(EncodeTime(8, 30, 0, 0)));
  Print('at ' + VarToStr(t));
  Print(VarToStr(midnight));
  Print(VarToStr(d));
  Print(VarToStr(dt));
  Print(DateTimeToStr(t));
  Print(DateTimeToStr(midnight));
  Print(DateTimeToStr(dt));
  Print(TimeToStr(t));
  Print(TimeToStr(EncodeTime(23, 59, 59, 999)));
  Print(DateToStr(dt));
end.
