// Group Db from scripts over a small CSV file and a small SQLite database:
// typed field classes and their conversions and texts, navigation and
// bookmarks, Locate / Lookup / filters, field and index definitions, data
// sources and links, and the errors of read-only data and bad input.
#include "script/support.h"

#include "expr/stdfunctions.h"
#include "scriptlib/bindings.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <fstream>

namespace {

// A script whose Variant result must equal `expected` under values::compare with
// VarCompare::Equal.
struct Case {
    const char* name;
    std::string body;
    Variant expected;
};

// A script that must fail, with `message` appearing somewhere in the program's
// lastError().message.
struct Failure {
    const char* name;
    std::string body;
    const char* message;
};

// Each test gets a new fixture object, so every test works on fresh copies of the files in its own
// temporary directory.
class DbBindings : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both registrations run once before the suite. Scripts rely on them for the Db classes
        // and for helpers such as IntToStr and FormatDateTime.
        RegisterScriptBindings();
        RegisterStdFunctionLibrary();
    }

    DbBindings()
    {
        // people.csv has three rows. The empty note in row 1 is read as null. The lowercase 'wu'
        // in row 3 is what the case-sensitivity tests turn on.
        people_ = write("people.csv", "id,name,price,day,note\n1,Li,12.5,2024-03-01,\n2,Wang,8,2024-03-02,x\n"
                                      "3,wu,20.25,2024-03-03,y\n");
        // A header with no rows, for the empty-dataset case.
        empty_ = write("empty.csv", "id,name\n");
        // The rows run 1,1 … 100,10000, so row n holds n*n. The bookmark test relies on this to
        // check it came back to row 3 (sq 9).
        std::string rows = "n,sq\n";
        for (int n = 1; n <= 100; ++n)
            rows += std::to_string(n) + "," + std::to_string(n * n) + "\n";
        long_ = write("long.csv", rows);
        shop_ = dir_.filePath("shop.db").toStdString();
        {
            // A named connection keeps the default connection untouched. The inner block ends the
            // QSqlDatabase handle before removeDatabase is called.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "db-bindings-writer");
            db.setDatabaseName(QString::fromStdString(shop_));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // In items, row 1 holds a 2-byte blob, and row 2 has NULL price and pic. The qty
            // values 2, 1, 5 let Locate find row 3 by qty 5.
            for (const char* statement :
                 {"CREATE TABLE items (id INTEGER, name TEXT, qty INTEGER, price REAL, pic BLOB)",
                  "INSERT INTO items VALUES (1, 'pen', 2, 1.5, x'0102'), (2, 'ink', 1, NULL, NULL), "
                  "(3, 'pad', 5, 3.25, NULL)"})
                EXPECT_TRUE(q.exec(statement)) << statement;
            db.close();
        }
        QSqlDatabase::removeDatabase("db-bindings-writer");
    }

    // Binary mode writes the text's "\n" bytes unchanged. The returned full path is spliced into
    // scripts.
    std::string write(const char* name, const std::string& text)
    {
        const std::string path = dir_.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A script with dataset D open on `path` (freed at the end) running `body`.
    static std::string onCsv(const std::string& path, const std::string& body)
    {
        // The script declares a pool of variables that bodies use as they need. D is freed in
        // `finally` even when the body raises. The path is pasted inside a quoted script string.
        return "var D: TCsvDataSet; F, G: TField; S: string; B, V: Variant; N: Integer; X, Y: TObject; "
               "begin D := TCsvDataSet.Create(nil); D.FileName := '" +
               path + "'; D.Open; try " + body + " finally D.Free end end";
    }
    std::string people(const std::string& body) const { return onCsv(people_, body); }
    // The database is named by an "sqlite:" prefix plus the file path. Rows come back ordered by
    // id, so RecNo 1 is 'pen'.
    std::string shop(const std::string& body) const
    {
        return "var D: TSqlQuery; F: TField; X: TObject; begin D := TSqlQuery.Create(nil); D.Database := 'sqlite:" +
               shop_ + "'; D.SQL := 'SELECT * FROM items ORDER BY id'; D.Open; try " + body +
               " finally D.Free end end";
    }

    static void expectResults(const std::vector<Case>& cases)
    {
        // An exception is recorded against the case's name, and the loop goes on to the next case.
        for (const Case& c : cases) {
            try {
                const Variant v = runScript(c.body);
                // The message prints typeName beside the value so that, for example, the string
                // "3" can be told apart from the integer 3.
                EXPECT_TRUE(values::compare(values::VarCompare::Equal, v, c.expected))
                    << c.name << "\n  gave " << v.toString() << " (" << v.typeName() << "), expected "
                    << c.expected.toString();
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.name << "\n  raised " << e.what();
            }
        }
    }

    static void expectFailures(const std::vector<Failure>& cases)
    {
        for (const Failure& c : cases) {
            // The program is passed to runScript so that its lastError() can be read after the
            // throw. The caught exception's own text is not checked.
            TKSInterpreterProgram p;
            try {
                runScript(c.body, &p);
                ADD_FAILURE() << c.name << ": ran without error";
            } catch (const std::exception&) {
                EXPECT_NE(p.lastError().message.find(c.message), std::string::npos)
                    << c.name << ": failed with " << p.lastError().message;
            }
        }
    }

    // dir_ is a member, so its files last until the fixture object is destroyed.
    QTemporaryDir dir_;
    std::string people_, empty_, long_, shop_;
};

// In "type, number, position", 'PRICE' finds the lowercase column, and the digits read 6, 3, 2, 0,
// 1, 8: FieldNo 3 is one-based where Index 2 is zero-based. In "null until a row has a value", row
// 1 gives "1[]" and row 2 gives "0xx". In the number-format case, EditFormat '0' turns 12.5 into
// "13" while DisplayFormat gives "12.50".
TEST_F(DbBindings, FieldsAnswerAsTypedClassesWithTheirConversionsAndTexts)
{
    // In "attributes are kept", the digits are Visible 0, Required 1, HasConstraints 1, mask 999,
    // CanModify 0. Moving price to Index 0 gives "price" + "12.5" + id's new Index "1" + Fields[1]
    // "1". A standalone TIntegerField gives "n", 3, 1, 1, FieldNo 0, Index -1. The field owned by
    // D is not freed by the script itself.
    expectResults({
        {"classes by column type",
         people("S := ''; for N := 0 to D.FieldCount - 1 do S := S + D.Fields[N].ClassName + ' '; Result := S"),
         Variant("TIntegerField TStringField TFloatField TDateTimeField TField ")},
        {"type, number, position",
         people("F := D.FieldByName('PRICE'); Result := IntToStr(F.DataType) + IntToStr(F.FieldNo) + "
                "IntToStr(F.Index) + IntToStr(F.FieldKind) + IntToStr(F.Alignment) + IntToStr(F.DataSize)"),
         Variant("632018")},
        {"conversions", people("Result := D.FieldByName('price').AsString + '|' + IntToStr(D.FieldByName('price').AsInteger) + "
                               "'|' + FloatToStr(D.FieldByName('id').AsFloat) + '|' + "
                               "FormatDateTime('yyyy-mm-dd', D.FieldByName('day').AsDateTime)"),
         Variant("12.5|12|1|2024-03-01")},
        {"null until a row has a value",
         people("F := D.FieldByName('note'); S := IntToStr(Ord(F.IsNull)) + '[' + F.AsString + ']'; D.Next; "
                "Result := S + IntToStr(Ord(F.IsNull)) + F.AsString + F.Value"),
         Variant("1[]0xx")},
        {"number formats: display and edit",
         people("F := D.FieldByName('price'); F.DisplayFormat := '0.00'; F.EditFormat := '0'; "
                "Result := F.DisplayText + '|' + F.Text"),
         Variant("12.50|13")},
        {"date format", people("F := D.FieldByName('day'); F.DisplayFormat := 'yyyy.mm.dd'; Result := F.DisplayText"),
         Variant("2024.03.01")},
        {"label and name",
         people("F := D.FieldByName('name'); S := F.DisplayName; F.DisplayLabel := 'Customer'; "
                "Result := S + '|' + F.DisplayName + '|' + F.FieldName"),
         Variant("name|Customer|name")},
        {"attributes are kept",
         people("F := D.Fields[1]; F.Visible := False; F.Required := True; F.CustomConstraint := 'x > 0'; "
                "F.EditMask := '999'; Result := IntToStr(Ord(F.Visible)) + IntToStr(Ord(F.Required)) + "
                "IntToStr(Ord(F.HasConstraints)) + F.EditMaskPtr + IntToStr(Ord(F.CanModify))"),
         Variant("011999" "0")},
        {"typed Value of an integer field reads 0 for null", people("D.Last; Result := D.Fields[0].Value"), Variant(3)},
        {"fields stay the same objects when the source reopens",
         people("F := D.FieldByName('name'); D.Close; D.Open; D.Next; Result := F.AsString"), Variant("Wang")},
        {"moving a field keeps its column",
         people("D.FieldByName('price').Index := 0; Result := D.Fields[0].FieldName + D.Fields[0].AsString + "
                "IntToStr(D.FieldByName('id').Index) + D.Fields[1].AsString"),
         Variant("price12.511")},
        {"a field of one's own has no value",
         "var F: TField; begin F := TIntegerField.Create(nil); F.FieldName := 'n'; "
         "Result := F.FieldName + IntToStr(F.DataType) + IntToStr(Ord(F.IsNull)) + IntToStr(F.Alignment) + "
         "IntToStr(F.FieldNo) + IntToStr(F.Index); F.Free end",
         Variant("n3110-1")},
        {"a field owned by a dataset goes with it",
         "var D: TCsvDataSet; F: TField; begin D := TCsvDataSet.Create(nil); F := TStringField.Create(D); "
         "Result := F.Size; D.Free end",
         Variant(20)},
        {"Boolean texts", "var F: TField; begin F := TBooleanField.Create(nil); F.DisplayValues := 'yes;no'; "
                          "Result := F.DisplayValues + IntToStr(F.DataSize); F.Free end",
         Variant("yes;no2")},
    });
}

TEST_F(DbBindings, NavigationCountsAndBookmarks)
{
    // Trace of the first case: two Next calls reach RecNo 3, and Prior gives 2. MoveBy(5) moves
    // only 1 and sets EOF. MoveBy(-10) answers -3 and ends at RecNo 1 with BOF, giving "3211-311".
    // RecordCount is -1 until Last has read the end, then 3.
    expectResults({
        {"steps and record numbers",
         people("D.Next; D.Next; S := IntToStr(D.RecNo); D.Prior; S := S + IntToStr(D.RecNo); "
                "S := S + IntToStr(D.MoveBy(5)) + IntToStr(Ord(D.EOF)); S := S + IntToStr(D.MoveBy(-10)) + "
                "IntToStr(D.RecNo) + IntToStr(Ord(D.BOF)); Result := S"),
         Variant("3211-311")},
        {"count unknown until the end was read",
         people("S := IntToStr(D.RecordCount); D.Last; Result := S + IntToStr(D.RecordCount) + D['name']"),
         Variant("-13wu")},
        {"record number set", people("D.RecNo := 3; Result := D['name'] + IntToStr(D.State)"), Variant("wu1")},
        {"empty source", onCsv(empty_, "Result := IntToStr(Ord(D.IsEmpty)) + IntToStr(Ord(D.EOF)) + IntToStr(Ord(D.BOF))"),
         Variant("111")},
        {"closed dataset", people("D.Close; Result := IntToStr(D.State) + IntToStr(Ord(D.Active))"), Variant("00")},
        // Row 3 has left the kept rows when the bookmark is used: it is read again.
        {"bookmark behind the kept rows",
         onCsv(long_, "D.MoveBy(2); B := D.GetBookmark; S := D.Bookmark; D.MoveBy(90); N := D['n']; "
                      "D.GotoBookmark(B); Result := IntToStr(N) + ':' + IntToStr(D['sq']); D.Last; D.Bookmark := S; "
                      "Result := Result + ':' + IntToStr(D['n']) + IntToStr(Ord(D.BookmarkValid(B))) + "
                      "IntToStr(D.CompareBookmarks(B, D.GetBookmark)) + IntToStr(Ord(D.BookmarkValid(nil))); "
                      "D.FreeBookmark(B)"),
         Variant("93:9:310" "0")},
        {"GetFieldNames and GetFieldList",
         people("X := TStringList.Create; Y := TList.Create; D.GetFieldNames(TStringList(X)); "
                "D.GetFieldList(TList(Y), 'name; day'); Result := TStringList(X).CommaText + IntToStr(TList(Y).Count); "
                "X.Free; Y.Free"),
         Variant("id,name,price,day,note2")},
        {"FieldValues of two fields", people("V := D.FieldValues['id;name']; Result := V[1]"), Variant("Li")},
        {"Translate copies", people("Result := IntToStr(D.Translate('abc', S, False)) + S"), Variant("3abc")},
    });
}

TEST_F(DbBindings, LocateLookupFiltersAndFind)
{
    // Partial 'w' is case-sensitive, so it skips 'Wang' and lands on row 3. A failed Locate
    // returns 0 and leaves RecNo at 2. Lookup returns Wang's price 8, RecNo stays 1, and a missing
    // key gives Null.
    expectResults({
        {"Locate case-insensitive",
         people("Result := IntToStr(Ord(D.Locate('name', 'WANG', [loCaseInsensitive]))) + IntToStr(D.RecNo)"),
         Variant("12")},
        {"Locate partial is case-sensitive",
         people("Result := IntToStr(Ord(D.Locate('name', 'w', [loPartialKey]))) + IntToStr(D.RecNo)"), Variant("13")},
        {"Locate of two fields",
         people("Result := IntToStr(Ord(D.Locate('id;name', VarArrayOf([3, 'wu']), []))) + IntToStr(D.RecNo)"),
         Variant("13")},
        {"Locate that fails stays put",
         people("D.Next; Result := IntToStr(Ord(D.Locate('name', 'zz', []))) + IntToStr(D.RecNo)"), Variant("02")},
        {"Lookup does not move",
         people("V := D.Lookup('name', 'Wang', 'price'); Result := FloatToStr(V) + IntToStr(D.RecNo) + "
                "IntToStr(Ord(VarIsNull(D.Lookup('name', 'zz', 'id'))))"),
         Variant("811")},
        {"Lookup of two result fields",
         people("V := D.Lookup('id', 3, 'name;price'); Result := V[0] + FloatToStr(V[1])"), Variant("wu20.25")},
        {"filtered rows",
         people("D.Filter := 'price > 10'; D.Filtered := True; S := ''; while not D.EOF do begin "
                "S := S + D['name'] + ','; D.Next end; D.Prior; Result := S + IntToStr(D.RecordCount) + D['name']"),
         Variant("Li,wu,2wu")},
        {"filter with a prefix and or",
         people("D.Filter := '(name = ''W*'') or (id = 1)'; D.Filtered := True; D.Last; "
                "Result := D['name'] + IntToStr(D.RecNo)"),
         Variant("Wang2")},
        {"filter options",
         people("D.Filter := 'name = ''w*'''; D.FilterOptions := [foCaseInsensitive]; D.Filtered := True; "
                "S := D['name']; D.Next; S := S + D['name']; D.FilterOptions := [foNoPartialCompare]; "
                "Result := S + IntToStr(Ord(D.IsEmpty))"),
         Variant("Wangwu1")},
        {"filter on nulls", people("D.Filter := 'note is null'; D.Filtered := True; D.Next; Result := "
                                   "IntToStr(Ord(D.EOF)) + IntToStr(Ord(D.Filtered))"),
         Variant("11")},
        {"Find... use the filter text without filtering",
         people("D.Filter := 'price < 15'; S := IntToStr(Ord(D.FindFirst)) + IntToStr(D.RecNo); "
                "S := S + IntToStr(Ord(D.FindNext)) + IntToStr(D.RecNo) + IntToStr(Ord(D.FindNext)) + "
                "IntToStr(D.RecNo); S := S + IntToStr(Ord(D.FindLast)) + IntToStr(D.RecNo) + "
                "IntToStr(Ord(D.FindPrior)) + IntToStr(D.RecNo) + IntToStr(Ord(D.Found)); Result := S"),
         Variant("11" "12" "02" "12" "11" "1")},
    });
}

TEST_F(DbBindings, FieldIndexAndConstraintDescriptions)
{
    // The digits read: 5 definitions, item 2 'price' with DataType 6, FieldClass equal to
    // TFloatField, FieldNo 3. Find('NAME') matches regardless of case, and IndexOf('zz') gives -1.
    // FieldDefs.Update fills the 5 definitions without opening the dataset.
    expectResults({
        {"a dataset's field definitions",
         people("Result := IntToStr(D.FieldDefs.Count) + D.FieldDefs.Items[2].Name + "
                "IntToStr(D.FieldDefs.Items[2].DataType) + IntToStr(Ord(D.FieldDefs.Items[2].FieldClass = TFloatField)) + "
                "IntToStr(D.FieldDefs.Items[2].FieldNo) + D.FieldDefs.Find('NAME').Name + "
                "IntToStr(D.FieldDefs.IndexOf('zz'))"),
         Variant("5price613name-1")},
        {"definitions of a closed source are read on Update",
         "var D: TCsvDataSet; begin D := TCsvDataSet.Create(nil); D.FileName := '" + people_ +
             "'; D.FieldDefs.Update; Result := IntToStr(D.FieldDefs.Count) + IntToStr(Ord(D.Active)); D.Free end",
         Variant("50")},
        {"a list of one's own and the fields it makes",
         "var L: TFieldDefs; C: TComponent; F: TField; begin L := TFieldDefs.Create(nil); "
         "C := TComponent.Create(nil); L.Add('a', ftString, 10, True); "
         "L.Add('b', ftInteger, 0, False); TFieldDef.Create(L, 'c', ftFloat, 0, False, 7); "
         "F := L.Items[0].CreateField(C); Result := F.ClassName + IntToStr(F.Size) + F.FieldName + "
         "IntToStr(Ord(F.Required)) + IntToStr(L.Items[1].FieldNo) + IntToStr(L.Items[2].FieldNo) + "
         "IntToStr(Ord(L.Items[1].FieldClass = TIntegerField)) + IntToStr(C.ComponentCount); C.Free; L.Free end",
         Variant("TStringField10a12711")},
        {"index definitions",
         "var I: TIndexDefs; begin I := TIndexDefs.Create(nil); I.Add('byName', 'name;id', [ixCaseInsensitive]); "
         "I.Add('expr', 'upper(name)', [ixExpression]); Result := I.GetIndexForFields('NAME', True).Name + "
         "IntToStr(Ord(I.GetIndexForFields('id', False) = nil)) + I[1].Expression + '[' + I.Items[1].Fields + ']' + "
         "IntToStr(I.IndexOf('EXPR')) + I.FindIndexForFields('name;id').Name; I.Free end",
         Variant("byName1upper(name)[]1byName")},
        {"check constraints",
         "var C: TCheckConstraints; X: TCheckConstraint; begin C := TCheckConstraints.Create(nil); X := C.Add; "
         "X.CustomConstraint := 'qty > 0'; X.ErrorMessage := 'no'; C.Add; C.Items[1] := X; "
         "Result := C.Items[1].GetDisplayName + C.Items[1].ErrorMessage; C.Free end",
         Variant("qty > 0no")},
    });
}

TEST_F(DbBindings, DataSourcesAndLinksFollowTheirDataset)
{
    // The data source's State is 1 while D is open and it is enabled, and 0 once disabled.
    // IsLinkedTo answers 1 in both directions. After X.Free the link's DataSource is nil and
    // Active turns 0, giving "11110".
    expectResults({
        {"state, enabled and links",
         people("X := TDataSource.Create(nil); TDataSource(X).DataSet := D; S := IntToStr(TDataSource(X).State); "
                "TDataSource(X).Enabled := False; S := S + IntToStr(TDataSource(X).State); "
                "S := S + IntToStr(Ord(TDataSource(X).IsLinkedTo(D))) + IntToStr(Ord(D.IsLinkedTo(TDataSource(X)))); "
                "Result := S; X.Free"),
         Variant("1011")},
        {"a data source forgets a freed dataset",
         "var D: TCsvDataSet; S: TDataSource; begin D := TCsvDataSet.Create(nil); S := TDataSource.Create(nil); "
         "S.DataSet := D; D.Free; Result := IntToStr(Ord(S.DataSet = nil)) + IntToStr(S.State); S.Free end",
         Variant("10")},
        {"a link follows its source and forgets it when freed",
         people("X := TDataSource.Create(nil); TDataSource(X).DataSet := D; Y := TDataLink.Create; "
                "TDataLink(Y).DataSource := TDataSource(X); S := IntToStr(Ord(TDataLink(Y).Active)) + "
                "IntToStr(TDataLink(Y).RecordCount) + IntToStr(Ord(TDataLink(Y).DataSet = D)); X.Free; "
                "Result := S + IntToStr(Ord(TDataLink(Y).DataSource = nil)) + IntToStr(Ord(TDataLink(Y).Active)); "
                "Y.Free"),
         Variant("11110")},
        {"a fixed link frees quietly",
         "var L: TDataLink; S: TDataSource; begin S := TDataSource.Create(nil); L := TDataLink.Create; "
         "L.DataSource := S; L.DataSourceFixed := True; L.Free; S.Free; Result := 1 end",
         Variant(1)},
    });
}

TEST_F(DbBindings, SqliteColumnsAndBinaryFields)
{
    // Columns 0, 1, 3, 4 are id, name, price and pic. Row 1's blob gives BlobSize 2, stream Size
    // 2, DisplayText "(Blob)" and IsBlob 1, and after SetFieldType(ftGraphic) BlobType reads 17.
    // Row 2's NULL price compares equal to Null and displays as empty.
    expectResults({
        {"classes of SQLite columns",
         shop("Result := D.Fields[0].ClassName + D.Fields[1].ClassName + D.Fields[3].ClassName + D.Fields[4].ClassName"),
         Variant("TIntegerFieldTStringFieldTFloatFieldTBlobField")},
        {"blob size, stream and text",
         shop("F := D.FieldByName('pic'); X := D.CreateBlobStream(F, bmRead); "
              "Result := IntToStr(TBlobField(F).BlobSize) + IntToStr(TStream(X).Size) + F.DisplayText + "
              "IntToStr(Ord(F.IsBlob)); TBlobField(F).SetFieldType(ftGraphic); "
              "Result := Result + IntToStr(TBlobField(F).BlobType); X.Free"),
         Variant("22(Blob)117")},
        {"null float", shop("D.Next; Result := IntToStr(Ord(D['price'] = Null)) + D.Fields[3].DisplayText + '|'"),
         Variant("1|")},
        {"Locate over SQL rows", shop("Result := IntToStr(Ord(D.Locate('qty', 5, []))) + D['name']"), Variant("1pad")},
    });
}

TEST_F(DbBindings, ChangesOfReadOnlyDataAreRefused)
{
    std::vector<Failure> cases;
    // Every change in this list is tried on the CSV dataset as its own case, named by its own
    // text. Each must fail with "is read-only".
    for (const char* change : {"D.Edit", "D.Insert", "D.Append", "D.Post", "D.Delete", "D.ClearFields",
                               "D.AppendRecord([4, 'Zhao'])", "D.InsertRecord([4])", "D.SetFields([1])",
                               "D.FieldValues['id'] := 2", "D['id'] := 2", "D.Fields[0].AsInteger := 5",
                               "D.Fields[1].Value := 'x'", "D.Fields[1].Text := 'x'", "D.Fields[0].Clear",
                               "D.Fields[0].Assign(D.Fields[1])",
                               "X := TDataSource.Create(D); TDataSource(X).DataSet := D; TDataSource(X).Edit"})
        cases.push_back({change, people(std::string(change) + ";"), "is read-only"});
    // Field definitions and column names of a dataset that has a source cannot be altered from
    // script.
    cases.push_back({"field definitions", people("D.FieldDefs.Clear;"), "come from its source"});
    cases.push_back({"added definition", people("D.FieldDefs.Add('z', ftString, 1, False);"), "come from its source"});
    cases.push_back({"renamed column", people("D.Fields[0].FieldName := 'x';"), "comes from the source"});
    // A field belonging to a dataset cannot be detached by setting its DataSet to nil.
    cases.push_back({"another dataset", people("D.Fields[0].DataSet := nil;"), "cannot leave its dataset"});
    // A standalone field refuses values because it has no dataset. The finally block still frees
    // it.
    cases.push_back({"field of one's own",
                     "var F: TField; begin F := TStringField.Create(nil); try F.AsString := 'x' finally F.Free end end",
                     "has no dataset"});
    // The SQLite query is read-only as well, both for loading a file into a blob and for opening a
    // writing blob stream.
    cases.push_back({"blob load", shop("TBlobField(D.Fields[4]).LoadFromFile('x.bin');"), "is read-only"});
    cases.push_back({"blob stream to write", shop("D.CreateBlobStream(D.Fields[4], bmWrite);"), "is read-only"});
    expectFailures(cases);
}

// In the final case, the failed Filtered := True leaves Filtered at 0 while keeping the Filter
// text. D.Last still reaches RecNo 3 over all rows, giving "0nope = 13".
TEST_F(DbBindings, BadInputIsAScriptError)
{
    // A filter on a missing field set while the dataset is closed is only reported when D.Open
    // runs.
    expectFailures({
        {"unknown field", people("D.FieldByName('missing');"), "no field named missing"},
        {"field index", people("D.Fields[9];"), "out of bounds"},
        {"negative field index", people("D.Fields[-1];"), "out of bounds"},
        {"unknown field value", people("Result := D.FieldValues['nope'];"), "no field named nope"},
        {"Locate of an unknown field", people("D.Locate('nope', 1, []);"), "no field named nope"},
        {"too few key values", people("D.Locate('id;name', 1, []);"), "2 key fields but 1 key values"},
        {"no bookmark", people("D.GotoBookmark(nil);"), "Record not found"},
        {"record number past the end", people("D.RecNo := 99;"), "Record not found"},
        {"definition index", people("D.FieldDefs.Items[9];"), "out of bounds"},
        {"unknown definition", people("D.FieldDefs.Find('zz');"), "Field 'zz' not found"},
        {"filter syntax", people("D.Filter := 'price >';"), "Filter expression"},
        {"filter field", people("D.Filter := 'nope = 1'; D.Filtered := True;"), "field 'nope' not found"},
        {"text as a number", people("Result := D.FieldByName('name').AsInteger;"), "convert"},
        {"field type", people("F := TBlobField.Create(D); F.SetFieldType(99);"), "not supported"},
        {"alignment", people("D.Fields[0].Alignment := 7;"), "Invalid property value"},
        {"blob stream of a number", people("D.CreateBlobStream(D.Fields[0], bmRead);"), "is no binary field of this dataset"},
        {"record buffer", people("D.GetCurrentRecord(nil);"), "not available on this platform"},
        {"missing index", "var I: TIndexDefs; begin I := TIndexDefs.Create(nil); try I.FindIndexForFields('q') "
                          "finally I.Free end end",
         "No index for fields 'q'"},
        {"buffer count", "var L: TDataLink; begin L := TDataLink.Create; try L.BufferCount := 0 finally L.Free end end",
         "out of bounds"},
        {"closed dataset", people("D.Close; D.CheckBrowseMode;"), "closed dataset"},
        {"field without owner",
         "var L: TFieldDefs; begin L := TFieldDefs.Create(nil); try L.Add('a', ftString, 1, False); "
         "L.Items[0].CreateField(nil) finally L.Free end end",
         "needs an owner"},
        {"fixed link", "var L: TDataLink; S: TDataSource; begin L := TDataLink.Create; S := TDataSource.Create(nil); "
                       "L.DataSourceFixed := True; try L.DataSource := S finally L.Free; S.Free end end",
         "is fixed"},
        {"filter on a missing field while closed",
         people("D.Close; D.Filter := 'nope = 1'; D.Filtered := True; D.Open;"), "field 'nope' not found"},
        {"wrong class", people("D.FieldDefs := D;"), "Cannot assign"},
    });
    // A filter naming a field the source lacks leaves the dataset unfiltered.
    expectResults({{"filter kept after a failure",
                    people("try D.Filter := 'nope = 1'; D.Filtered := True except end; "
                           "Result := IntToStr(Ord(D.Filtered)) + D.Filter; D.Last; Result := Result + IntToStr(D.RecNo)"),
                    Variant("0nope = 13")}});
}

} // namespace
