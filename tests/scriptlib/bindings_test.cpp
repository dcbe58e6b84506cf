// The language's script vocabulary in the global registry: a table of
// snippets per binding group.
#include "script/support.h"

#include "expr/stdfunctions.h"
#include "platform/beep.h"
#include "platform/gbk.h"
#include "platform/qtext.h"
#include "objectmodel/reflection_strings.h"
#include "platform/dialogs.h"
#include "script/fm.h"
#include "script/memory_budget.h"
#include "scriptlib/bindings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>

namespace {

// One table row for expectResults: a script, either a bare expression or a full var/begin…end
// block, and the value it must return. The value is compared with the script's own equality rule,
// not as C++ values.
struct Case {
    std::string script;
    Variant expected;
};

// One row for expectFailures: a script that must raise, and a piece of text that must appear
// somewhere in the error message the program records.
struct Failure {
    std::string script;
    const char* message;
};

// Runs script snippets against the global binding registry and checks either what they return or
// how they fail; each row is reported on its own, so one bad row does not hide the rest.
class ScriptBindings : public ::testing::Test {
protected:
    // Runs once before any test in the suite, so every snippet sees both the script bindings and
    // the standard function library.
    static void SetUpTestSuite()
    {
        RegisterScriptBindings();
        RegisterStdFunctionLibrary();
    }

    // Runs every case through runScript with a default program. A wrong value or a thrown
    // exception is recorded as a failure with the script text, and the loop goes on to the next
    // case.
    static void expectResults(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            try {
                const Variant v = runScript(c.script);
                // values::compare with Equal applies the interpreter's own comparison, so the
                // result and the expected Variant are checked by script rules.
                EXPECT_TRUE(values::compare(values::VarCompare::Equal, v, c.expected))
                    << c.script << "\n  gave " << v.toString() << " (" << v.typeName() << "), expected "
                    << c.expected.toString();
            } catch (const std::exception& e) {
                // A script that was expected to succeed but threw is reported with the exception
                // text; the remaining cases still run.
                ADD_FAILURE() << c.script << "\n  raised " << e.what();
            }
        }
    }

    // Checks that each script raises and that the error the program recorded contains the expected
    // text. A script that finishes normally is itself a failure.
    static void expectFailures(std::initializer_list<Failure> cases)
    {
        for (const Failure& c : cases) {
            // A fresh program per case keeps lastError() tied to this script alone, so a message
            // left by an earlier case cannot satisfy the check.
            TKSInterpreterProgram p;
            try {
                // The program is passed in so that the error is recorded where the catch block
                // below reads it.
                runScript(c.script, &p);
                ADD_FAILURE() << c.script << "\n  ran without error";
            } catch (const std::exception&) {
                // The match is a substring search, so the expected text may be only a part of a
                // longer message.
                EXPECT_NE(p.lastError().message.find(c.message), std::string::npos)
                    << c.script << "\n  failed with " << p.lastError().message;
            }
        }
    }
};

TEST_F(ScriptBindings, System)
{
    // ParamStr(0) is the first entry and ParamCount counts the rest, so ParamStr(ParamCount) gives
    // 'first' and the concatenation is 'firststicker.pas'. An index past the count, such as 7,
    // gives an empty string.
    SetScriptParams({"sticker.pas", "first"});
    // Worked values: InsertIntoArray on A[1..3] raises High to 4 and shifts the 5 behind the new
    // 7, giving '1475'. DeleteFromArray on A[0..3] leaves the 9 at A[1], and SetLength to 6 then
    // gives 6*10+9 = 69. Round(2.5)=2 and Round(3.5)=4, so 200+40-2 = 238. Abs(-3)+Sqr(4)+ord('a')
    // = 3+16+97 = 116. ClassNameIs('tstrings') is false for a TStringList even though
    // InheritsFrom(TStrings) is true.
    expectResults({
        {"Length('abc')", Variant(3)},
        {"var A: array[1..3] of Integer; begin A[1] := 5; InsertIntoArray(A, 1, 7); "
         "Result := IntToStr(Low(A)) + IntToStr(High(A)) + IntToStr(A[1]) + IntToStr(A[2]) end",
         Variant("1475")},
        {"var A: array[0..3] of Integer; begin A[2] := 9; DeleteFromArray(A, 0); SetLength(A, 6); "
         "Result := Length(A) * 10 + A[1] end",
         Variant(69)},
        {"var S: string; begin S := 'abcdef'; Delete(S, 2, 2); Insert('XY', S, 1); Result := S end", Variant("XYadef")},
        {"var S: string; begin S := 'ab'; SetLength(S, 1); Result := S end", Variant("a")},
        {"Copy('abcdef', 2, 3) + IntToStr(Pos('cd', 'abcdef'))", Variant("bcd3")},
        {"Round(2.5) * 100 + Round(3.5) * 10 + Trunc(-2.7)", Variant(238)},
        {"Abs(-3) + Sqr(4) + ord('a')", Variant(116)},
        {"Chr(65) + UpCase('b')", Variant("AB")},
        {"VarArrayHighBound(VarArrayCreate([0, 4], varInteger), 1)", Variant(4)},
        {"VarType('x') = varSrting", Variant(true)},
        {"VarIsNull(Null) and not VarIsEmpty(1)", Variant(true)},
        {"ParamStr(ParamCount) + ParamStr(0)", Variant("firststicker.pas")},
        {"ParamStr(7)", Variant("")},
        {"var L: TStringList; begin L := TStringList.Create; "
         "Result := L.ClassName + IntToStr(Ord(L.InheritsFrom(TStrings))) + IntToStr(Ord(L.ClassNameIs('tstrings'))); "
         "L.Free end",
         Variant("TStringList10")},
    });
    // Clears the parameters again so scripts run after this point do not see the ones set above.
    SetScriptParams({});
    // Length and SetLength refuse arrays of two dimensions. A two-billion-character SetLength goes
    // past the memory budget. Sqrt(-1) and a call to Length with no arguments are errors, not
    // values.
    expectFailures({
        {"var A: array[1..2, 1..2] of Integer; begin Result := Length(A) end", "Sorry. For one-dimensional arrays only."},
        {"var A: array[1..2, 1..2] of Integer; begin SetLength(A, 3) end",
         "Sorry. Dynamic arrays support is made for one-dimensional arrays only."},
        {"var S: string; begin SetLength(S, 2000000000) end", "Out of memory"},
        {"begin Result := Sqrt(-1) end", "Invalid floating point operation"},
        {"begin Result := Length end", "Not enough parameters"},
    });
}

TEST_F(ScriptBindings, RaisedObjectsLiveWhileTheyAreNamed)
{
    // An object raised straight from its constructor belongs to the exception:
    // it outlives the handler while a name still holds it, and freeing it in
    // the handler does not free it twice. One raised from a variable stays the
    // script's. (Under the address sanitizer a double free or a use after the
    // object went fails these.)
    expectResults({
        {"var G: TObject; begin try raise Exception.Create('kept') except on E: Exception do G := E end; "
         "Result := G.Message end",
         Variant("kept")},
        {"begin try raise Exception.Create('freed') except on E: Exception do begin Result := E.Message; E.Free end "
         "end end",
         Variant("freed")},
        {"var X: TObject; begin X := Exception.Create('mine'); try raise X except end; Result := X.Message; X.Free end",
         Variant("mine")},
        {"begin try try raise Exception.CreateFmt('%d again', [2]) except raise end except on E: Exception do "
         "Result := E.Message end end",
         Variant("2 again")},
    });
    // A raise that no handler catches leaves the script and reaches the program as a script
    // exception.
    expectFailures({{"begin raise Exception.Create('left') end", "Script exception"}});
}

TEST_F(ScriptBindings, SysUtils)
{
    // Worked values: '%1:s' reads argument 1 again, so 'ab' appears twice. Pos finds '@' at byte
    // 2, while AnsiPos gives 3, so it treats the byte after Chr($81) as part of that character.
    // LastDelimiter finds the backslash at position 6 of 'a\b.c\d'. IncMonth from 31 January lands
    // on the last day of February, which is the 29th in 2024. The sum 0x40+0x3F is 127.
    expectResults({
        {"Format('%d-%s', [1, 'a'])", Variant("1-a")},
        {"Format('%5.2f|%-4s|%x|%.3d|%1:s', [3.14159, 'ab', 255, 7])", Variant(" 3.14|ab  |FF|007|ab")},
        {"Format('100%%', [])", Variant("100%")},
        {"IntToStr(StrToInt('42') + StrToIntDef('x', 1))", Variant("43")},
        {"begin try StrToInt('x') except on E: EConvertError do Result := E.Message end end",
         Variant("'x' is not a valid integer value")},
        {"begin try raise Exception.CreateFmt('%d left', [2]) except on E: Exception do Result := E.Message end end",
         Variant("2 left")},
        {"begin try Abort except on E: EAbort do Result := E.ClassName end end", Variant("EAbort")},
        {"Trim('  a b  ') + UpperCase('abc') + QuotedStr('it''s')", Variant("a bABC'it''s'")},
        {"CompareText('abc', 'ABC') = 0", Variant(true)},
        {"IntToStr(Pos('@', Chr($81) + '@@')) + IntToStr(AnsiPos('@', Chr($81) + '@@'))", Variant("23")},
        {"IntToStr(ByteType(Chr($81) + '@x', 2)) + IntToStr(LastDelimiter('\\.', 'a\\b.c\\d'))", Variant("26")},
        {"FormatFloat('#,##0.00', 1234.5)", Variant("1,234.50")},
        {"FloatToStrF(2.5, 2, 15, 3)", Variant("2.500")},
        {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 1))", Variant("2024-02-29")},
        {"var Y, M, D: Integer; begin DecodeDate(EncodeDate(2023, 7, 9), Y, M, D); Result := Y * 10000 + M * 100 + D end",
         Variant(20230709)},
        {"FileDateToDateTime(DateTimeToFileDate(EncodeDate(2020, 5, 6) + EncodeTime(7, 8, 10, 0))) = "
         "EncodeDate(2020, 5, 6) + EncodeTime(7, 8, 10, 0)",
         Variant(true)},
        {"ExtractFilePath('C:\\dir\\file.txt') + '|' + ExtractFileName('C:\\dir\\file.txt') + '|' + "
         "ExtractFileExt('a.b\\c') + '|' + ChangeFileExt('a\\b.pas', '.dfm') + '|' + ExtractFileDrive('C:\\x')",
         Variant("C:\\dir\\|file.txt||a\\b.dfm|C:")},
        {"fmShareDenyNone + faAnyFile", Variant(0x40 + 0x3F)},
    });
    // The Format arguments it refuses: a two-dimensional variant array as one argument, a
    // two-dimensional variant array as the whole argument list, fewer arguments than conversions,
    // 34 arguments against a limit of 33, and a width too large to be valid. StrToFloat refuses
    // text with trailing characters.
    expectFailures({
        {"begin Result := Format('%d', [VarArrayCreate([0, 1, 0, 1], varVariant)]) end", "incompatible"},
        {"begin Result := Format('%s', VarArrayCreate([0, 1, 0, 1], varVariant)) end",
         "Sorry.For one-dimensional arrays only."},
        {"begin Result := Format('%d %d', [1]) end", "invalid or incompatible with argument"},
        {"begin Result := Format('%s', [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,"
         "29,30,31,32,33,34]) end",
         "at most 33"},
        {"begin Result := Format('%999999999d', [1]) end", "invalid"},
        {"begin Result := StrToFloat('1,5x') end", "is not a valid floating point value"},
    });
}

TEST_F(ScriptBindings, SysUtilsFindFirstWalksAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // Each file holds the five bytes '12345', so every Size the script reads should be 5; c.log
    // exists only to show that the mask filters it out.
    for (const char* name : {"a.txt", "b.txt", "c.log"})
        std::ofstream(folder + "/" + name) << "12345";
    // The mask is joined to the folder with a backslash, so the binding must accept that
    // separator. FindNext returns nonzero once no entry is left, and that ends the repeat loop.
    const std::string script = "var F: TSearchRec; N: string; begin "
                               "if FindFirst('" + folder + "\\*.txt', faAnyFile, F) = 0 then repeat "
                               "N := N + F.Name + IntToStr(F.Size) + ';' until FindNext(F) <> 0; "
                               "FindClose(F); Result := N end";
    const std::string names = runScript(script).toString();
    // The order of directory entries is not fixed, so either order of the two .txt files is
    // accepted.
    EXPECT_TRUE(names == "a.txt5;b.txt5;" || names == "b.txt5;a.txt5;") << names;
    // A mask that matches nothing makes FindFirst return 2 rather than 0.
    EXPECT_EQ(runScript("var F: TSearchRec; begin Result := FindFirst('" + folder + "/*.none', 0, F) end").toInteger(), 2);
}

TEST_F(ScriptBindings, Classes)
{
    // Worked values: Values['K'] replaces the 'k' line without regard to case, so Names[1] is 'x'
    // and the result is 'wx1'. Find('b') in the list a,c returns False with I=1. In the TList
    // case, removing 5 leaves [TList, 7], so 2*100 + 1*10 + 7 = 217. In the stream case,
    // ReadString(3) from position 1 gives 'ell', the write at the end makes 'hello!' of size 6,
    // and Read at the end adds nothing.
    expectResults({
        {"var L: TStringList; begin L := TStringList.Create; L.Add('b'); L.Add('a'); L.Sort; Result := L.Text; "
         "L.Free end",
         Variant("a\r\nb\r\n")},
        {"var L: TStringList; begin L := TStringList.Create; L.Text := 'x' + Chr(13) + Chr(10) + 'yy'; "
         "Result := L.Count * 10 + Length(L[1]) + Length(L.Strings[0]); L.Free end",
         Variant(23)},
        {"var L: TStringList; begin L := TStringList.Create; L.CommaText := 'a,\"b c\",d'; "
         "Result := L[1] + '|' + L.CommaText; L.Free end",
         Variant("b c|a,\"b c\",d")},
        {"var L: TStringList; begin L := TStringList.Create; L.Values['k'] := 'v'; L.Add('x=y'); "
         "L.Values['K'] := 'w'; Result := L.Values['k'] + L.Names[1] + IntToStr(L.IndexOfName('X')); L.Free end",
         Variant("wx1")},
        {"var L: TStringList; I: Integer; begin L := TStringList.Create; L.Add('a'); L.Add('c'); "
         "Result := L.Find('b', I); Result := IntToStr(Ord(Result)) + IntToStr(I); L.Free end",
         Variant("01")},
        {"var L: TList; begin L := TList.Create; L.Add(5); L.Add(TList); L.Add(7); L.Remove(5); "
         "Result := L.Count * 100 + L.IndexOf(7) * 10 + L[1]; L.Free end",
         Variant(217)},
        {"var S: TStringStream; T: string; begin S := TStringStream.Create('hello'); S.Position := 1; "
         "Result := S.ReadString(3); S.Seek(0, 2); S.WriteString('!'); S.Read(T, 9); "
         "Result := Result + S.DataString + IntToStr(S.Size); S.Free end",
         Variant("ellhello!6")},
        {"var C, D: TComponent; begin C := TComponent.Create(nil); D := TComponent.Create(C); D.Name := 'Inner'; "
         "Result := C.FindComponent('inner').Name + IntToStr(C.ComponentCount) + C.Components[0].Name; C.Free end",
         Variant("Inner1Inner")},
        {"dupError * 10 + ssCtrl", Variant(22)},
    });
    // Index errors name the index that was asked for. AddStrings given a string, and Text read
    // from the class rather than an instance, are both typecast errors.
    expectFailures({
        {"var L: TStringList; begin L := TStringList.Create; try Result := L[5] finally L.Free end end",
         "List index out of bounds (5)"},
        {"var L: TList; begin L := TList.Create; try L.Delete(0) finally L.Free end end", "List index out of bounds (0)"},
        {"var L: TStringList; begin L := TStringList.Create; try L.AddStrings(L.Text) finally L.Free end end",
         "Invalid class typecast"},
        {"begin Result := TStrings.Text end", "Invalid class typecast"},
    });
}

// A component written to a stream, with or without a resource header, reads
// back into another one with its properties and what it owns; a stream that
// holds no component, a damaged header or a missing target is an error.
TEST_F(ScriptBindings, ComponentsTravelThroughStreams)
{
    // Shared prefix: C is named Box, has Tag 7 and owns D (Inner, Tag 3); E is an unowned target
    // to read into. The try opened here is closed by done.
    const std::string made = "var C, D, E: TComponent; S: TMemoryStream; begin C := TComponent.Create(nil); "
                             "C.Name := 'Box'; C.Tag := 7; D := TComponent.Create(C); D.Name := 'Inner'; D.Tag := 3; "
                             "E := TComponent.Create(nil); S := TMemoryStream.Create; try ";
    // Frees the stream and the two top-level components; D is owned by C and is not freed on its
    // own here.
    const std::string done = " finally S.Free; E.Free; C.Free end end";
    // The expected text 'Box71Inner30' means: name Box, tag 7, one owned component named Inner
    // with tag 3, and Position - Size = 0, so the read consumed exactly what was written.
    const std::string read = "Result := E.Name + IntToStr(E.Tag) + IntToStr(E.ComponentCount) + "
                             "E.Components[0].Name + IntToStr(E.Components[0].Tag) + IntToStr(S.Position - S.Size);";
    // Every write form must round-trip. WriteDescendent with nil behaves like WriteComponent, and
    // a resource header written by WriteDescendentRes can be skipped with ReadResHeader before a
    // plain ReadComponent.
    expectResults({
        {made + "S.WriteComponent(C); S.Position := 0; S.ReadComponent(E); " + read + done, Variant("Box71Inner30")},
        {made + "S.WriteDescendent(C, nil); S.Position := 0; S.ReadComponent(E); " + read + done, Variant("Box71Inner30")},
        {made + "S.WriteComponentRes('box', C); S.Position := 0; S.ReadComponentRes(E); " + read + done,
         Variant("Box71Inner30")},
        {made + "S.WriteDescendentRes('box', C, nil); S.Position := 0; S.ReadResHeader; S.ReadComponent(E); " + read +
             done,
         Variant("Box71Inner30")},
        // Two components one after the other: each read stops at its own end.
        {made + "S.WriteComponent(D); S.WriteComponent(C); S.Position := 0; S.ReadComponent(E); "
                "Result := E.Name + IntToStr(E.Tag); E.Name := ''; S.ReadComponent(E); Result := Result + E.Name" + done,
         Variant("Inner3Box")},
    });
    // Refused: reading from an empty stream, a stream cut short by one byte, ReadResHeader on a
    // stream that has no header, and a nil target.
    expectFailures({
        {made + "S.ReadComponent(E)" + done, "Stream read error"},
        {made + "S.WriteComponent(C); S.Size := S.Size - 1; S.Position := 0; S.ReadComponent(E)" + done,
         "Stream read error"},
        {made + "S.WriteComponent(C); S.Position := 0; S.ReadResHeader" + done, "Invalid stream format"},
        {made + "S.WriteComponent(C); S.Position := 0; S.ReadComponent(nil)" + done,
         "ReadComponent needs the component to read into"},
    });
}

// Members a descendant has in its own right: string lists copy and size
// themselves, components change places in their owner's list.
TEST_F(ScriptBindings, ClassesMembersOfDescendants)
{
    // Assign replaces 'old' with copies of M's lines, so clearing M afterwards leaves L holding
    // a,b with Capacity 2. ComponentIndex trace: A,B,D becomes D,A,B after D moves to index 0.
    // Then 99 moves D to the end and -5 moves A to the front, giving A,B,D. So the result is 'DAB'
    // + 'A' + 'D' + '1'.
    expectResults({
        {"var L, M: TStringList; begin L := TStringList.Create; M := TStringList.Create; M.Add('a'); M.Add('b'); "
         "L.Add('old'); L.Assign(M); M.Clear; Result := L.Text + IntToStr(L.Capacity); L.Capacity := 10; "
         "L.Free; M.Free end",
         Variant("a\r\nb\r\n2")},
        {"var C, A, B, D: TComponent; begin C := TComponent.Create(nil); A := TComponent.Create(C); A.Name := 'A'; "
         "B := TComponent.Create(C); B.Name := 'B'; D := TComponent.Create(C); D.Name := 'D'; "
         "D.ComponentIndex := 0; Result := C.Components[0].Name + C.Components[1].Name + C.Components[2].Name; "
         "D.ComponentIndex := 99; A.ComponentIndex := -5; "
         "Result := Result + C.Components[0].Name + C.Components[2].Name + IntToStr(B.ComponentIndex); C.Free end",
         Variant("DABAD1")},
        // The size of the object behind the script's instance.
        {"var L: TStringList; begin L := TStringList.Create; Result := L.InstanceSize; L.Free end",
         Variant(int(sizeof(objectmodel::StringList)))},
    });
    // A capacity below the current count of 2 is refused, and TList.Sort needs a compare function.
    expectFailures({
        {"var L: TStringList; begin L := TStringList.Create; L.Add('a'); L.Add('b'); "
         "try L.Capacity := 1 finally L.Free end end",
         "List capacity out of bounds (1)"},
        {"var L: TList; begin L := TList.Create; try L.Sort(nil) finally L.Free end end",
         "TList.Sort: name the compare function"},
    });
}

// An object the script made goes with the owner that deletes it: the
// script's Free of it afterwards deletes nothing a second time.
TEST_F(ScriptBindings, FreeingAnOwnerForgetsWhatItOwns)
{
    // In the first two cases the script still frees the item and D after their owners freed them,
    // and this must not free them twice. In the third, freeing an owned component removes it from
    // its owner's list, so the count drops to 0.
    expectResults({
        {"var C: TCollection; I: TCollectionItem; begin C := TCollection.Create(TCollectionItem); "
         "I := TCollectionItem.Create(C); C.Free; I.Free; Result := 'ok' end",
         Variant("ok")},
        {"var A, B, D: TComponent; begin A := TComponent.Create(nil); B := TComponent.Create(A); "
         "D := TComponent.Create(B); A.Free; D.Free; B.Free; Result := 'ok' end",
         Variant("ok")},
        {"var A, B: TComponent; begin A := TComponent.Create(nil); B := TComponent.Create(A); B.Free; "
         "Result := IntToStr(A.ComponentCount); A.Free end",
         Variant("0")},
    });
}

// Whatever holds an object its owner deleted since (a variable, an array
// element, a list, a string list's object) refuses to reach it: the script
// gets an error, never the freed memory. Only Free is still allowed.
TEST_F(ScriptBindings, UsingAnObjectItsOwnerDeletedIsAnError)
{
    const std::string made = "var F, E: TComponent; A: array[0..1] of TComponent; L: TList; S: TStringList; "
                             "C: TCollection; I: TCollectionItem; "
                             "begin F := TComponent.Create(nil); E := TComponent.Create(F); E.Name := 'Inner'; "
                             "A[1] := E; L := TList.Create; L.Add(E); S := TStringList.Create; S.AddObject('e', E); "
                             "C := TCollection.Create(TCollectionItem); I := C.Add; ";
    const std::string freed = "F.Free; C.Free; try ";
    // L and S own nothing they hold, so they are freed by the script in the finally part.
    const std::string done = " finally L.Free; S.Free end end";
    // Before the owners go, every path reaches 'Inner'. Afterwards E.Free and I.Free are accepted,
    // and E <> nil is still 1, so the variable keeps its value while its object is gone.
    expectResults({
        {made + "Result := A[1].Name + TComponent(L[0]).Name + TComponent(S.Objects[0]).Name + I.ClassName; " +
             freed + "E.Free; I.Free; Result := Result + IntToStr(Ord(E <> nil))" + done,
         Variant("InnerInnerInnerTCollectionItem1")},
    });
    // Each way of reaching the deleted objects fails with the same message, including a typecast
    // of E to another class.
    expectFailures({
        {made + freed + "Result := E.Name" + done, "The object was freed already"},
        {made + freed + "E.Name := 'x'" + done, "The object was freed already"},
        {made + freed + "E.FindComponent('x')" + done, "The object was freed already"},
        {made + freed + "Result := A[1].Name" + done, "The object was freed already"},
        {made + freed + "Result := TComponent(L[0]).Name" + done, "The object was freed already"},
        {made + freed + "Result := TComponent(S.Objects[0]).Name" + done, "The object was freed already"},
        {made + freed + "Result := I.DisplayName" + done, "The object was freed already"},
        {made + freed + "Result := TCollectionItem(E).DisplayName" + done, "The object was freed already"},
        // An address that is no object's stays none, whatever a typecast says.
        {"var S: TComponent; begin S := TComponent.Create(nil); try Result := TComponent(S.ClassInfo).Name "
         "finally S.Free end end",
         "Invalid typecast"},
    });
}

// Objects travel with their lines through inserts, moves and sorting; sorted
// lists keep their order and apply Duplicates.
TEST_F(ScriptBindings, StringListObjectsAndSorting)
{
    // Trace: after InsertObject the lines are a/B, b/A, c. Move(0, 2) gives b/A, c, a/B, and
    // Exchange(0, 1) gives c, b/A, a/B, so the text is 'c,b,a', A is at 1, B is at 2, and
    // Objects[1] is not nil. After Sort, B is at 0, and A is still found first at 1. In the sorted
    // case, Add('B') returns the existing b at index 1 without growing the count of 3, and 'ab'
    // goes in at 1.
    expectResults({
        {"var L: TStringList; A, B: TList; begin L := TStringList.Create; A := TList.Create; B := TList.Create; "
         "L.AddObject('b', A); L.Add('c'); L.InsertObject(0, 'a', B); L.Move(0, 2); L.Exchange(0, 1); "
         "Result := L.CommaText + IntToStr(L.IndexOfObject(A)) + IntToStr(L.IndexOfObject(B)) + "
         "IntToStr(Ord(L.Objects[1] = nil)); L.Sort; Result := Result + IntToStr(L.IndexOfObject(B)); "
         "L.Objects[2] := A; Result := Result + IntToStr(L.IndexOfObject(A)); A.Free; B.Free; L.Free end",
         Variant("c,b,a12001")},
        {"var L: TStringList; begin L := TStringList.Create; L.Add('b'); L.Add('c'); L.Add('a'); L.Sorted := True; "
         "Result := L.CommaText + IntToStr(L.Add('B')) + IntToStr(L.Count) + IntToStr(L.Add('ab')) + L.CommaText; "
         "L.Free end",
         Variant("a,b,c131a,ab,b,c")},
        {"var L: TStringList; begin L := TStringList.Create; L.Sorted := True; L.Duplicates := dupAccept; "
         "L.Add('x'); L.Add('X'); L.AddObject('a', L); Result := L.CommaText + IntToStr(L.Duplicates) + "
         "IntToStr(L.IndexOfObject(L)); L.Text := 'q'; Result := Result + IntToStr(L.IndexOfObject(L)); L.Free end",
         Variant("a,x,X10-1")},
        {"var C: TCollection; I: TCollectionItem; begin C := TCollection.Create(TCollectionItem); C.Add; "
         "I := C.Add; I.DisplayName := 'second'; TCollectionItem.Create(C); I.Index := 0; "
         "Result := IntToStr(C.Count) + C.Items[0].DisplayName + IntToStr(C[0].ID) + C.FindItemID(2).ClassName + "
         "IntToStr(C[2].Index); C.Items[1] := I; Result := Result + C[1].DisplayName; C.Free end",
         Variant("3second1TCollectionItem2second")},
        // An item the script made and frees leaves its collection.
        {"var C, D: TCollection; I, J: TCollectionItem; begin C := TCollection.Create(TCollectionItem); "
         "D := TCollection.Create(TCollectionItem); I := C.Add; I.DisplayName := 'moved'; C.Add; I.Collection := D; "
         "Result := IntToStr(C.Count) + IntToStr(D.Count) + D[0].DisplayName; C.Assign(D); "
         "J := TCollectionItem.Create(D); J.Free; "
         "Result := Result + IntToStr(C.Count) + C[0].DisplayName + IntToStr(D.Count) + IntToStr(Ord(C.FindItemID(0) = nil)); "
         "C.Free; D.Free end",
         Variant("11moved1moved11")},
    });
    // Refused: a duplicate in a sorted list set to dupError, which also catches 'A' against 'a';
    // Insert into a sorted list; indexes past the end; and a collection made for a class that is
    // not TCollectionItem.
    expectFailures({
        {"var L: TStringList; begin L := TStringList.Create; L.Sorted := True; L.Duplicates := dupError; "
         "try L.Add('a'); L.Add('A') finally L.Free end end",
         "does not allow duplicates"},
        {"var L: TStringList; begin L := TStringList.Create; L.Sorted := True; try L.Insert(0, 'a') finally L.Free end end",
         "Operation not allowed on sorted list"},
        {"var L: TStringList; begin L := TStringList.Create; try L.InsertObject(2, 'a', nil) finally L.Free end end",
         "List index out of bounds (2)"},
        {"var L: TStringList; begin L := TStringList.Create; try L.Objects[0] := L finally L.Free end end",
         "List index out of bounds (0)"},
        {"var C: TCollection; begin C := TCollection.Create(TStringList); C.Free end",
         "must be of class TCollectionItem"},
        {"var C: TCollection; begin C := TCollection.Create(TCollectionItem); try C[0].DisplayName := 'x' "
         "finally C.Free end end",
         "List index out of bounds (0)"},
    });
}

TEST_F(ScriptBindings, Dialogs)
{
    std::vector<platform::DialogRequest> requests;
    // Records every dialog the scripts open instead of showing it. Input dialogs answer IDOK and
    // all others answer IDYES, each with the text 'typed'.
    platform::ScopedDialogHook hook([&](const platform::DialogRequest& r) {
        requests.push_back(r);
        return platform::DialogAnswer{r.kind == platform::DialogRequest::Kind::Input ? platform::IDOK : platform::IDYES,
                                      "typed"};
    });
    expectResults({
        {"MessageDlg('Sure?', mtConfirmation, [mbYes, mbNo], 0) = mrYes", Variant(true)},
        {"var S: string; begin S := 'old'; Result := InputQuery('c', 'p', S); Result := S end", Variant("typed")},
        {"InputBox('c', 'p', 'def')", Variant("typed")},
        {"begin ShowMessageFmt('%d items', [3]); Result := 1 end", Variant(1)},
        {"mrYesToAll * 100 + ofNoDereferenceLinks", Variant(1017)},
    });
    // Four dialogs in order: MessageDlg, InputQuery, InputBox, ShowMessageFmt. The last expression
    // opens none.
    ASSERT_EQ(requests.size(), 4u);
    // An mtConfirmation dialog gets the caption 'Confirm' and Yes/No buttons with a question icon.
    EXPECT_EQ(requests[0].caption, "Confirm");
    EXPECT_EQ(requests[0].flags, platform::MB_YESNO | platform::MB_ICONQUESTION);
    // InputQuery shows the variable's current value, 'old', as the default text, then overwrites
    // the variable with the answer.
    EXPECT_EQ(requests[1].defaultText, "old");
    EXPECT_EQ(requests[3].text, "3 items");
}

TEST_F(ScriptBindings, DbReadsADataSourceRowByRow)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("people.csv").toStdString();
    // Two data rows. The note field of the first row is empty, which the second case reads as
    // IsNull.
    std::ofstream(path) << "name,age,note\nLi,30,\nWang,41,x\n";
    // Shared prefix that creates and opens D; each case must free D itself.
    const std::string open = "var D: TCsvDataSet; S: string; begin D := TCsvDataSet.Create(nil); D.FileName := '" +
                             path + "'; D.Open; ";
    // Worked values: FieldValues['AGE'] finds the field 'age' without regard to case and adds 1,
    // giving 31 and 42. D.Last then D.Prior lands on Li with RecordCount 2, and two Next calls
    // past the end leave the count at 2.
    expectResults({
        {(open + "while not D.EOF do begin S := S + D.FieldByName('name').AsString + "
                 "IntToStr(D.FieldValues['AGE'] + 1) + ';'; D.Next end; Result := S; D.Free end").c_str(),
         Variant("Li31;Wang42;")},
        {(open + "Result := IntToStr(D.FieldCount) + D.Fields[2].FieldName + IntToStr(Ord(D.Fields[2].IsNull)) + "
                 "IntToStr(D.Fields[1].DataType) + IntToStr(D.RecNo); D.Free end").c_str(),
         Variant("3note131")},
        // Last reads to the end, so the count is known from then on.
        {(open + "D.Last; D.Prior; Result := D['name'] + IntToStr(D.RecordCount); D.Next; D.Next; "
                 "Result := Result + IntToStr(D.RecordCount); D.Free end").c_str(),
         Variant("Li22")},
        {"ftInteger * 100 + dsBrowse * 10 + foNoPartialCompare", Variant(311)},
    });
    // An unknown field name, a write to a field (the data set is read-only), and a missing file
    // each fail with text naming the field, the restriction or the file.
    expectFailures({
        {(open + "try Result := D.FieldByName('missing').AsString finally D.Free end end").c_str(), "missing"},
        {(open + "try D.FieldByName('name').AsString := 'x' finally D.Free end end").c_str(), "read-only"},
        {"var D: TCsvDataSet; begin D := TCsvDataSet.Create(nil); D.FileName := '/nonexistent/x.csv'; "
         "try D.Open finally D.Free end end",
         "x.csv"},
    });
    // Failures of a data source are EDatabaseError to a script.
    expectResults({{(open + "try D.FieldByName('missing') except on E: EDatabaseError do Result := Copy(E.Message, 1, 7) "
                            "end; D.Free end").c_str(),
                    Variant("Dataset")}});
}

} // namespace

// A script nobody vouches for may read files but not change them: each
// routine that writes, deletes, renames or creates files or folders (or
// moves the current folder) fails with an error naming it, and the disk
// stays as it was. A trusted script calls the same routines.
TEST_F(ScriptBindings, UntrustedScriptsMayReadButNotChangeFiles)
{
    // A fresh folder for each run, so the checks below see only what this test created.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string kept = folder + "/kept.txt";
    // The file the refused scripts try to delete, rename or overwrite; its content is checked
    // afterwards.
    std::ofstream(kept) << "kept";
    const struct {
        std::string script;
        const char* routine;
    } refused[] = {
        {"begin DeleteFile('" + kept + "') end", "DeleteFile"},
        {"begin RenameFile('" + kept + "', '" + folder + "/moved.txt') end", "RenameFile"},
        {"begin CreateDir('" + folder + "/new') end", "CreateDir"},
        {"begin RemoveDir('" + folder + "') end", "RemoveDir"},
        {"begin SetCurrentDir('" + folder + "') end", "SetCurrentDir"},
        {"var L: TStringList; begin L := TStringList.Create; try L.SaveToFile('" + kept + "') finally L.Free end end",
         "TStrings.SaveToFile"},
        {"var S: TFileStream; begin S := TFileStream.Create('" + folder + "/new.txt', fmCreate); S.Free end",
         "TFileStream.Create"},
        {"var S: TFileStream; begin S := TFileStream.Create('" + kept + "', 2); S.Free end", "TFileStream.Create"},
    };
    for (const auto& c : refused) {
        TKSInterpreterProgram p;
        // Each refused script runs with file changes switched off; the other programs in this test
        // show what is allowed.
        p.AllowFileChanges = false;
        try {
            runScript(c.script, &p);
            ADD_FAILURE() << c.script << "\n  ran";
        } catch (const std::exception&) {
            // The message names the routine that was refused, so the table pairs each script with
            // that routine's name.
            EXPECT_NE(p.lastError().message.find("Access denied to '" + std::string(c.routine) + "'"), std::string::npos)
                << c.script << "\n  failed with " << p.lastError().message;
        }
    }
    // Proves that none of the refused calls touched the disk before it was refused.
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    EXPECT_FALSE(QDir(dir.path() + "/new").exists());
    EXPECT_FALSE(QFile::exists(dir.path() + "/new.txt"));

    // Reading stays allowed without file changes: LoadFromFile, a TFileStream opened in mode 0,
    // and FileExists.
    TKSInterpreterProgram reader;
    reader.AllowFileChanges = false;
    // The expected 'kept41' is the first line 'kept', a size of 4 bytes, and 1 from FileExists.
    EXPECT_EQ(runScript("var L: TStringList; S: TFileStream; begin L := TStringList.Create; L.LoadFromFile('" + kept +
                            "'); S := TFileStream.Create('" + kept + "', 0); Result := L[0] + IntToStr(S.Size) + "
                            "IntToStr(Ord(FileExists('" + kept + "'))); S.Free; L.Free end",
                        &reader)
                  .toString(),
              "kept41");

    // A program left at its defaults may change files, so the same DeleteFile succeeds and the
    // file is gone.
    TKSInterpreterProgram trusted;
    EXPECT_TRUE(runScript("begin Result := DeleteFile('" + kept + "') end", &trusted).toBool());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(kept)));
}

// Texts, string lists, streams and arrays share one budget: a script that
// doubles a text, declares array after array or fills a list without end
// stops with "Out of memory" instead of taking the machine's memory, and
// what it held is given back.
TEST_F(ScriptBindings, ScriptValuesShareOneMemoryBudget)
{
    // Each script must exceed the budget in its own way: doubling strings, large static or dynamic
    // arrays, one huge SetLength, endless list or stream growth, a huge Format width, bitmap
    // pixels, or variant arrays of one or two dimensions.
    const char* const scripts[] = {
        "var s: string; begin s := 'x'; while true do s := s + s end",
        "var s, t: string; begin s := 'x'; while true do begin t := s + s; s := t end end",
        "var a, b, c: array [0..12000000] of Double; begin end",
        "var a, b, c, d, e: array of Integer; begin SetLength(a, 16000000); SetLength(b, 16000000); "
        "SetLength(c, 16000000); SetLength(d, 16000000); SetLength(e, 16000000) end",
        "var s: string; begin SetLength(s, 300000000) end",
        "var L: TStringList; s: string; begin L := TStringList.Create; SetLength(s, 1000000); "
        "try while true do L.Add(s) finally L.Free end end",
        "var a: array [0..1000] of string; s: string; i: Integer; begin SetLength(s, 1000000); "
        "for i := 0 to 1000 do a[i] := s + IntToStr(i) end",
        "var M: TStringStream; s: string; begin M := TStringStream.Create(''); SetLength(s, 1000000); "
        "try while true do M.WriteString(s) finally M.Free end end",
        "begin Result := Format('%*d', [300000000, 1]) end",
        // pixels and variant array elements are asked for before they are made
        "var B: TBitmap; i: Integer; begin for i := 1 to 20 do begin B := TBitmap.Create; B.Width := 10000; "
        "B.Height := 10000 end end",
        "var B: TBitmap; i: Integer; begin for i := 1 to 20 do begin B := TBitmap.Create; B.Width := 6000; "
        "B.Height := 6000 end end",
        "var a: array [1..10] of Variant; i: Integer; begin for i := 1 to 10 do "
        "a[i] := VarArrayCreate([0, 3999999], varVariant) end",
        "var a: array [1..10] of Variant; i: Integer; begin for i := 1 to 10 do "
        "a[i] := VarArrayCreate([0, 1999, 0, 1999], varVariant) end",
    };
    // Bytes already counted before these scripts run; the later checks measure only the growth
    // since this point.
    const std::int64_t before = scriptmemory::heldBytes();
    for (const char* script : scripts) {
        TKSInterpreterProgram p;
        try {
            runScript(script, &p);
            ADD_FAILURE() << script << "\n  ran";
        } catch (const std::exception&) {
            EXPECT_NE(p.lastError().message.find("Out of memory"), std::string::npos)
                << script << "\n  failed with " << p.lastError().message;
        }
    }
    // After every failing script, less than 1 MiB (1 << 20 bytes) may remain counted above the
    // starting point.
    EXPECT_LT(scriptmemory::heldBytes() - before, std::int64_t(1) << 20) << "the failed scripts' values are freed";
    // A small script still runs after the failures: ten appends of 'ab' give length 20, so the
    // budget is not left exhausted.
    EXPECT_EQ(runScript("var s: string; i: Integer; begin for i := 1 to 10 do s := s + 'ab'; Result := Length(s) end")
                  .toInteger(),
              20);
    // Freed bitmaps and replaced arrays give their bytes back: many in a loop
    // run, and nothing stays counted afterwards.
    EXPECT_EQ(runScript("var B: TBitmap; A: Variant; i: Integer; begin for i := 1 to 30 do begin "
                        "B := TBitmap.Create; B.Width := 6000; B.Height := 6000; B.Width := 5000; B.Free; "
                        "A := VarArrayCreate([0, 2999999], varVariant); A[5] := i end; Result := A[5] end")
                  .toInteger(),
              30);
    // The loop script's bitmaps and replaced arrays must also leave under 1 MiB counted once it
    // ends.
    EXPECT_LT(scriptmemory::heldBytes() - before, std::int64_t(1) << 20);
}

// Pictures a script loads count like its bitmaps: twenty 4000 x 4000 images
// (61 MiB each, decoded) are refused before they are kept, and freed
// pictures give their bytes back.
TEST_F(ScriptBindings, LoadedPicturesCountAgainstTheMemoryBudget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file name ends in .jpg, so QImage::save picks the format from that suffix.
    const QString png = dir.filePath("big.jpg");
    QImage image(4000, 4000, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(png));
    const std::string path = png.toStdString();
    // Baseline for measuring whether the failed script's pictures are given back.
    const std::int64_t before = scriptmemory::heldBytes();
    {
        // The program lives only inside this block, so whatever it held is released before the
        // count is checked.
        TKSInterpreterProgram p;
        EXPECT_ANY_THROW(runScript("var P: TPicture; i: Integer; begin for i := 1 to 20 do begin "
                                   "P := TPicture.Create; P.LoadFromFile('" + path + "') end end",
                                   &p));
        EXPECT_NE(p.lastError().message.find("Out of memory"), std::string::npos) << p.lastError().message;
    }
    EXPECT_LT(scriptmemory::heldBytes() - before, std::int64_t(1) << 20) << "the failed script's pictures are freed";
    // Freeing each picture before loading the next keeps the total under the budget, so all twenty
    // loads succeed and the last width read is 4000.
    EXPECT_EQ(runScript("var P: TPicture; i: Integer; begin for i := 1 to 20 do begin P := TPicture.Create; "
                        "P.LoadFromFile('" + path + "'); Result := P.Width; P.Free end end")
                  .toInteger(),
              4000);
    EXPECT_LT(scriptmemory::heldBytes() - before, std::int64_t(1) << 20);
}

namespace {

// Null-terminated string routines work on script strings: the result is what
// the destination buffer would hold; memory and handle routines are refused.
TEST_F(ScriptBindings, SysUtilsBufferRoutinesOverStrings)
{
    // Worked values: StrLCopy keeps 3 characters; StrLCat stops at 5 characters in total; StrLFmt
    // cuts '12-xy' to 4 characters; StrBufSize counts the terminating null, so 'abc' gives 4.
    // StrPos and StrScan return the rest of the text from the match, or an empty string when
    // nothing is found.
    expectResults({
        {"StrLCopy('', 'abcdef', 3)", Variant("abc")},
        {"StrLCat('ab', 'cdef', 5)", Variant("abcde")},
        {"StrScan('a,b,c', ',') + '|' + StrRScan('a,b,c', ',')", Variant(",b,c|,c")},
        {"StrPos('tearvello', 'rv') + '|' + StrPos('tear', 'x') + '|'", Variant("rvello||")},
        {"StrLFmt('', 4, '%d-%s', [12, 'xy'])", Variant("12-x")},
        {"StrBufSize('abc')", Variant(4)},
        {"GetLocaleStr(0, 0, 'fallback')", Variant("fallback")},
    });
    // Routines that hand out raw memory are refused rather than emulated.
    expectFailures({
        {"AllocMem(10)", "not available"},
    });
}

// Locale queries by Windows locale number and query type, answered from the
// locale; unknown locales and types answer the default argument.
TEST_F(ScriptBindings, LocaleQueriesAnswerFromTheLocale)
{
    // The expected Chinese answers are converted to GBK bytes first, since that is what the
    // script's result is compared against.
    const std::string gbk = platform::utf8ToGbk("一月") + "|" + platform::utf8ToGbk("¥") + "|" +
                            platform::utf8ToGbk("星期一");
    // Each row compares answers for two locale numbers, so a locale-specific answer cannot pass by
    // accident. The last rows check that unknown types and locales fall back to the default
    // argument, and that GetLocaleChar returns the first character of the answer.
    expectResults({
        {"GetLocaleStr(1033, $0E, '?') + GetLocaleStr(1031, $0E, '?') + GetLocaleStr(1031, $0F, '?')", Variant(".,.")},
        {"GetLocaleStr(1033, $0C, '?') + GetLocaleStr(1031, $0C, '?')", Variant(",;")},
        {"GetLocaleStr(1033, $1D, '?') + GetLocaleStr(1031, $1D, '?') + GetLocaleStr(1033, $1E, '?')", Variant("/.:")},
        {"GetLocaleStr(1033, $38, '') + ' ' + GetLocaleStr(1033, $4F, '') + ' ' + GetLocaleStr(1033, $2A, '') + ' ' + "
         "GetLocaleStr(1033, $37, '')",
         Variant("January Dec Monday Sun")},
        {"GetLocaleStr(2052, $38, '') + '|' + GetLocaleStr(2052, $14, '') + '|' + GetLocaleStr(2052, $2A, '')",
         Variant(gbk)},
        {"GetLocaleStr(1033, $28, '') + GetLocaleStr(1033, $29, '') + GetLocaleStr(1033, $14, '') + "
         "GetLocaleStr(1033, $15, '')",
         Variant("AMPM$USD")},
        {"GetLocaleStr(1033, $1001, '') + '/' + GetLocaleStr(1033, $1002, '') + '/' + GetLocaleStr(2052, $59, '') + "
         "GetLocaleStr(2052, $5A, '') + GetLocaleStr(1033, $100C, '')",
         Variant("English/United States/zhCN6")},
        // The override flags change nothing; the user's locale is the program's.
        {"GetLocaleStr(1033, $0E or $40000000, '?')", Variant(".")},
        {"GetLocaleStr($400, $0E, '?')", Variant(platform::fromQString(QLocale::system().decimalPoint()))},
        {"GetLocaleStr(1033, $9999, 'unknown type') + GetLocaleStr(12345, $0E, '/unknown locale')",
         Variant("unknown type/unknown locale")},
        {"GetLocaleChar(1031, $0E, '?') + GetLocaleChar(1033, $38, '?') + GetLocaleChar(1033, $9999, 'x')", Variant(",Jx")},
    });
}

// Counts calls to the beep hook; it is a global because the hook lambda captures nothing.
int bells = 0;

// A script's Beep is the program's bell.
TEST_F(ScriptBindings, BeepRingsTheProgramsBell)
{
    // Replaces the program's bell for this test, so each script Beep lands in the counter.
    platform::setBeepHook([] { ++bells; });
    runScript("begin Beep; Beep end");
    // Removes the hook so beeps in later tests do not reach a counter that belongs to this one.
    platform::setBeepHook(nullptr);
    // Two Beep calls in the script give exactly two rings.
    EXPECT_EQ(bells, 2);
}

} // namespace
