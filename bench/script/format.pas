// Format of two numbers a million times: the script side of the Format
// benchmark (its peer: lua5.4's string.format of the same text).
var
  i: Integer;
  s: String;
begin
  for i := 1 to 1000000 do
    s := Format('%d items, %.2f', [i, i / 7]);
  Print(s);
end.
