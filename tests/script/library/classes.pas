// The base classes from a script: a sorted string list with Find, a file
// written through TFileStream and read back through TMemoryStream, and an
// XML document saved to a stream and loaded again. Folder is the test's
// temporary folder.
var
  List, Copy2: TStringList;
  FileStream: TFileStream;
  Memory: TMemoryStream;
  Doc, Doc2: TfsXMLDocument;
  Item: TfsXMLItem;
  Index: Integer;
  Buffer: String;
begin
  List := TStringList.Create;
  List.Add('pear');
  List.Add('apple');
  List.Add('plum');
  List.Sort;
  Print(List.CommaText);
  List.Sorted := True;
  Index := -1;
  Print(List.Find('pear', Index));
  Print(Index);
  Print(List.Find('orange', Index));
  Print(Index);
  List.Values['colour'] := 'green';
  Index := List.IndexOfName('colour');
  Print(List.Names[Index] + '=' + List.Values['colour']);

  FileStream := TFileStream.Create(Folder + '/list.txt', fmCreate);
  List.SaveToStream(FileStream);
  Print(FileStream.Size);
  FileStream.Free;

  Memory := TMemoryStream.Create;
  Memory.LoadFromFile(Folder + '/list.txt');
  Memory.Position := 0;
  Copy2 := TStringList.Create;
  Copy2.LoadFromStream(Memory);
  Print(Copy2.Count);
  Print(Copy2[3]);
  Memory.Position := 0;
  Print(Memory.Read(Buffer, 5));
  Print(Buffer);

  Doc := TfsXMLDocument.Create;
  Doc.Root.Name := 'list';
  Doc.Root.Text := 'count="' + IntToStr(List.Count) + '"';
  for Index := 0 to List.Count - 1 do
  begin
    Item := Doc.Root.Add;
    Item.Name := 'item';
    Item.Text := 'value="' + List[Index] + '"';
  end;
  Memory.Clear;
  Doc.SaveToStream(Memory);
  Memory.Position := 0;
  Doc2 := TfsXMLDocument.Create;
  Doc2.LoadFromStream(Memory);
  Print(Doc2.Root.Name + ' ' + Doc2.Root.Prop('count') + ' ' + IntToStr(Doc2.Root.Count));
  Print(Doc2.Root[2].Prop('value') + ' ' + Doc2.Root.FindItem('item').Prop('value'));
  Print(Doc2.Root[3].Parent.Name);

  Doc.Free;
  Doc2.Free;
  Memory.Free;
  Copy2.Free;
  List.Free;
end.
