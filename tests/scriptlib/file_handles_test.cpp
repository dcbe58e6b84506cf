// File handles in scripts: reading, writing and seeking checked by bytes,
// the -1 and error-code answers to bad handles, sharing, dates, attributes.
#include "script/support.h"

#include "scriptlib/bindings.h"

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

class FileHandles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptBindings(); }

    void SetUp() override
    {
        // Fail the test here if the temporary folder could not be made, since every path below
        // lives inside it.
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString();
        data_ = folder_ + "/data.txt";
        // Ten known bytes, so the offsets in the scripts can be counted by hand: byte k of the
        // file is the digit k.
        std::ofstream(data_) << "0123456789";
    }

    // The script with D standing for the data file's name and F for the folder.
    std::string withNames(std::string script) const
    {
        // Every occurrence is replaced. %D becomes a quoted path, while %F stays bare so that it
        // can sit inside a script's own quotes, as in '%F/new.bin'.
        for (std::size_t at; (at = script.find("%D")) != std::string::npos;)
            script.replace(at, 2, "'" + data_ + "'");
        for (std::size_t at; (at = script.find("%F")) != std::string::npos;)
            script.replace(at, 2, folder_);
        return script;
    }

    struct Case {
        const char* what;
        std::string script;
        std::string expected;
    };

    // Each case runs on its own and is reported under its what. An exception becomes a failure of
    // that case, so the cases after it still run.
    void expectResults(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            // Calling SetUp again rewrites data.txt to the ten digits, because cases such as
            // "write over the start" and "create empties a file" change it. Other files in the
            // folder, such as new.bin, stay.
            SetUp();  // each case starts from the same file
            try {
                EXPECT_EQ(runScript(withNames(c.script)).toString(), c.expected) << c.what;
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.what << " raised " << e.what();
            }
        }
    }

    // Reads the whole file as raw bytes, so the contents can be compared byte for byte with the
    // expected text.
    std::string contents(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Counts the entries of /proc/self/fd. The tests only compare two such counts, so whatever
    // descriptor the listing itself uses cancels out.
    static int openDescriptors()
    {
        return int(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
    }

    QTemporaryDir dir_;
    std::string folder_, data_;
};

// These variables are shared by every case. H2 is only given a value where a case assigns it, so
// "date refused" passes a handle that was never opened.
constexpr const char* kVars = "var H, H2, N: Integer; S: string;\n";

TEST_F(FileHandles, ReadSeekAndWriteMoveTheBytes)
{
    const std::string v = kVars;
    // Traces: a read of 4 gives "4:0123". A huge count reads all 10 bytes, and the next read at
    // the end returns 0 and leaves S empty. In the seek case, -3 from the end is 7, reading 3
    // gives "789", 2 from the start is 2, and +1 from there is 3, which gives "3". FileWrite with
    // count 2 writes "XY" over the start without truncating, so the file reads back as
    // "XY23456789".
    expectResults({
        {"read", v + "begin H := FileOpen(%D, fmOpenRead); N := FileRead(H, S, 4); FileClose(H); "
                     "Result := IntToStr(N) + ':' + S end",
         "4:0123"},
        // A huge count reads what the file has, without asking for the count.
        {"read, huge count", v + "begin H := FileOpen(%D, fmOpenRead); N := FileRead(H, S, 2147483647); "
                                 "Result := IntToStr(N) + ':' + S + ':' + IntToStr(FileRead(H, S, 5)) + S end",
         "10:0123456789:0"},
        {"seek from each origin",
         v + "begin H := FileOpen(%D, fmOpenRead); Result := IntToStr(FileSeek(H, -3, 2)); FileRead(H, S, 3); "
             "Result := Result + S + IntToStr(FileSeek(H, 2, 0)) + IntToStr(FileSeek(H, 1, 1)); FileRead(H, S, 1); "
             "Result := Result + S end",
         "7789233"},
        {"write over the start", v + "begin H := FileOpen(%D, fmOpenWrite); N := FileWrite(H, 'XYZ', 2); "
                                     "FileClose(H); H := FileOpen(%D, fmOpenRead); FileRead(H, S, 20); "
                                     "Result := IntToStr(N) + S end",
         "2XY23456789"},
        // A count beyond the buffer writes the buffer.
        {"create, then write and read back",
         v + "begin H := FileCreate('%F/new.bin'); N := FileWrite(H, 'abc', 100); FileSeek(H, 0, 0); "
             "FileRead(H, S, 10); FileClose(H); Result := IntToStr(N) + S end",
         "3abc"},
        {"create empties a file", v + "begin H := FileCreate(%D); FileClose(H); H := FileOpen(%D, 0); "
                                      "Result := IntToStr(FileRead(H, S, 10)) end",
         "0"},
    });
    // new.bin outlives the case loop because SetUp does not clear the folder. It must hold exactly
    // the three bytes, not 100.
    EXPECT_EQ(contents(folder_ + "/new.bin"), "abc");
}

TEST_F(FileHandles, BadHandlesAndArgumentsAnswerMinusOne)
{
    const std::string v = kVars;
    // Handles 1 to 4 are not open in a fresh script. Closing twice must not raise. Handles 0, -1
    // and 65 fall outside the table while H is open. Mode 2 opens for reading and writing, so only
    // the negative count is at fault. Origin 3 is not one of 0, 1 or 2. Modes 3 and $50 are
    // refused as they stand.
    expectResults({
        {"never opened", v + "begin Result := IntToStr(FileRead(1, S, 1)) + IntToStr(FileWrite(2, 'a', 1)) + "
                             "IntToStr(FileSeek(3, 0, 0)) + IntToStr(FileGetDate(4)) end",
         "-1-1-1-1"},
        {"closed", v + "begin H := FileOpen(%D, 0); FileClose(H); FileClose(H); "
                       "Result := IntToStr(FileRead(H, S, 1)) + IntToStr(FileGetDate(H)) end",
         "-1-1"},
        {"out of the table", v + "begin H := FileOpen(%D, 0); Result := IntToStr(FileRead(0, S, 1)) + "
                                 "IntToStr(FileRead(-1, S, 1)) + IntToStr(FileRead(65, S, 1)) end",
         "-1-1-1"},
        {"negative count", v + "begin H := FileOpen(%D, 2); Result := IntToStr(FileRead(H, S, -1)) + "
                               "IntToStr(FileWrite(H, 'a', -1)) end",
         "-1-1"},
        {"seek before the start, unknown origin",
         v + "begin H := FileOpen(%D, 0); Result := IntToStr(FileSeek(H, -1, 0)) + IntToStr(FileSeek(H, 0, 3)) end",
         "-1-1"},
        // Wrong direction: reading a handle opened for writing and the reverse.
        {"wrong access", v + "begin H := FileOpen(%D, fmOpenWrite); H2 := FileOpen(%D, fmOpenRead or fmShareDenyNone); "
                             "Result := IntToStr(FileRead(H, S, 1)) end",
         "-1"},
        {"read-only handle does not write",
         v + "begin H := FileOpen(%D, fmOpenRead or fmShareDenyNone); Result := IntToStr(FileWrite(H, 'a', 1)) end",
         "-1"},
        {"missing file, folder, bad modes",
         v + "begin Result := IntToStr(FileOpen('%F/missing', 0)) + IntToStr(FileOpen('%F', 0)) + "
             "IntToStr(FileOpen(%D, 3)) + IntToStr(FileOpen(%D, $50)) + IntToStr(FileOpen('%F/missing', fmOpenWrite)) end",
         "-1-1-1-1-1"},
    });
    // Opening a missing file for writing must not create it.
    EXPECT_FALSE(fs::exists(folder_ + "/missing"));
    // None of the refused writes may have touched the data file.
    EXPECT_EQ(contents(data_), "0123456789");
}

// Sharing as the modes ask: a second opener that the first one's share mode
// forbids (or whose own forbids the first) gets -1 until the first closes.
TEST_F(FileHandles, ShareModesRefuseConflictingOpens)
{
    const std::string v = kVars;
    // admitted tells whether the second open succeeds while the first handle is still open.
    const struct {
        const char* first;
        const char* second;
        bool admitted;
    } cases[] = {
        {"fmOpenRead", "fmOpenRead", false},  // compatibility mode shares nothing
        {"fmOpenRead or fmShareDenyNone", "fmOpenReadWrite or fmShareDenyNone", true},
        {"fmOpenRead or fmShareDenyWrite", "fmOpenRead or fmShareDenyWrite", true},
        {"fmOpenRead or fmShareDenyWrite", "fmOpenWrite or fmShareDenyNone", false},
        {"fmOpenWrite or fmShareDenyRead", "fmOpenWrite or fmShareDenyRead", true},
        {"fmOpenWrite or fmShareDenyRead", "fmOpenRead or fmShareDenyNone", false},
        // The second's own share mode forbids the first's writing.
        {"fmOpenWrite or fmShareDenyNone", "fmOpenRead or fmShareDenyWrite", false},
        {"fmOpenRead or fmShareExclusive", "fmOpenRead or fmShareDenyNone", false},
    };
    for (const auto& c : cases) {
        // The result has three digits: first open, second open, then the second mode again after
        // both are closed. The expected strings are "111" when admitted and "101" when refused, so
        // a refusal lasts only while the first handle is held.
        const std::string script = v + "begin H := FileOpen(%D, " + c.first + "); H2 := FileOpen(%D, " + c.second +
                                   "); Result := IntToStr(Ord(H > 0)) + IntToStr(Ord(H2 > 0)); FileClose(H); "
                                   "FileClose(H2); H2 := FileOpen(%D, " + c.second + "); "
                                   "Result := Result + IntToStr(Ord(H2 > 0)) end";
        EXPECT_EQ(runScript(withNames(script)).toString(), c.admitted ? "111" : "101") << c.first << " / " << c.second;
    }
    // FileCreate shares nothing either, and empties only what it may.
    EXPECT_EQ(runScript(withNames(v + "begin H := FileOpen(%D, fmOpenRead or fmShareDenyNone); "
                                      "Result := IntToStr(FileCreate(%D)) end"))
                  .toString(),
              "-1");
    EXPECT_EQ(contents(data_), "0123456789");
}

// At most 64 open at once per interpreter, and all of them close when it ends.
TEST_F(FileHandles, HandlesAreBoundedAndCloseWithTheInterpreter)
{
    const int before = openDescriptors();
    {
        // The handles belong to this program object. When it goes out of scope at the closing
        // brace, their descriptors must be released.
        TKSInterpreterProgram program;
        // The loop opens 64 handles and H ends at 64, so handles are numbered 1 to 64 in order.
        // The 65th open gets -1.
        EXPECT_EQ(runScript(withNames(std::string(kVars) +
                                      "begin for N := 1 to 64 do H := FileOpen(%D, fmOpenRead or fmShareDenyNone); "
                                      "Result := IntToStr(H) + ' ' + IntToStr(FileOpen(%D, fmOpenRead or fmShareDenyNone)) end"),
                            &program)
                      .toString(),
                  "64 -1");
        // Each open handle holds exactly one OS descriptor.
        EXPECT_EQ(openDescriptors(), before + 64);
    }
    EXPECT_EQ(openDescriptors(), before);
    // The exclusive opens of a finished script hold nothing back.
    runScript(withNames(std::string(kVars) + "begin H := FileOpen(%D, fmShareExclusive) end"));
    // A script run without a program of its own left an exclusive handle behind. A later exclusive
    // open still succeeds, which shows that handle was released when the script ended.
    EXPECT_GT(runScript(withNames(std::string(kVars) + "begin Result := FileOpen(%D, fmShareExclusive) end")).toInteger(), 0);
}

TEST_F(FileHandles, DatesAndAttributes)
{
    const std::string v = kVars;
    // The same stamp expression is built twice into each script, so FileAge can be compared with
    // exactly the value that was set.
    const std::string stamp = "DateTimeToFileDate(EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0))";
    // Traces: FileSetDate answers 0 on success, and FileGetDate gives back 2001-02-03 04:05:06.
    // Here the failures answer error codes rather than -1: nonzero for a read-only handle, 9 for
    // the unassigned H2 and 22 for $7FFFFFFF. For attributes, setting faReadOnly answers 0 with
    // the bit read back as 1, and setting faArchive alone answers 0 and clears it, giving "0100".
    // A missing file answers 2.
    expectResults({
        {"set and read a date", v + "begin H := FileOpen(%D, fmOpenReadWrite); N := FileSetDate(H, " + stamp +
                                    "); Result := IntToStr(N) + FormatDateTime(' yyyy-mm-dd hh:nn:ss', "
                                    "FileDateToDateTime(FileGetDate(H))); FileClose(H); "
                                    "Result := Result + ' ' + IntToStr(Ord(FileAge(%D) = " + stamp + ")) end",
         "0 2001-02-03 04:05:06 1"},
        // Error codes: a handle that only reads, a date that is none, no handle.
        {"date refused", v + "begin H := FileOpen(%D, fmOpenRead); Result := IntToStr(Ord(FileSetDate(H, " + stamp +
                             ") <> 0)) + ' ' + IntToStr(FileSetDate(H2, " + stamp + ")); FileClose(H); "
                             "H := FileOpen(%D, fmOpenWrite); Result := Result + ' ' + IntToStr(FileSetDate(H, $7FFFFFFF)) end",
         "1 9 22"},
        {"read-only and back",
         v + "begin N := FileSetAttr(%D, faReadOnly); Result := IntToStr(N) + IntToStr(FileGetAttr(%D) and faReadOnly); "
             "Result := Result + IntToStr(FileSetAttr(%D, faArchive)) + IntToStr(FileGetAttr(%D) and faReadOnly) end",
         "0100"},
        // Hidden is the name's leading dot here: it cannot be set on another name.
        {"attributes without a counterpart", v + "begin Result := IntToStr(FileSetAttr(%D, faHidden)) + ' ' + "
                                                 "IntToStr(FileSetAttr(%D, faSysFile)) + ' ' + "
                                                 "IntToStr(FileSetAttr('%F/missing', 0)) end",
         "22 22 2"},
    });
    // What the script's read-only flag did to the file's permissions.
    ASSERT_EQ(runScript(withNames("FileSetAttr(%D, faReadOnly)")).toInteger(), 0);
    EXPECT_FALSE(QFile::permissions(QString::fromStdString(data_)) & QFile::WriteOwner);
}

// Scripts nobody vouches for read through handles; every routine that could
// change a file is refused by name before it runs.
TEST_F(FileHandles, UntrustedScriptsOnlyRead)
{
    const std::string v = kVars;
    // Each script pairs with the routine name that must appear in the refusal message.
    const struct {
        std::string script;
        const char* routine;
    } refused[] = {
        {v + "begin FileCreate('%F/new.txt') end", "FileCreate"},
        {v + "begin FileOpen(%D, fmOpenWrite) end", "FileOpen"},
        {v + "begin FileOpen(%D, fmOpenReadWrite or fmShareDenyNone) end", "FileOpen"},
        {v + "begin FileWrite(1, 'a', 1) end", "FileWrite"},
        {v + "begin FileSetDate(1, 0) end", "FileSetDate"},
        {v + "begin FileSetAttr(%D, faReadOnly) end", "FileSetAttr"},
    };
    for (const auto& c : refused) {
        TKSInterpreterProgram p;
        // A fresh program per case, with file changes disallowed before the script runs.
        p.AllowFileChanges = false;
        EXPECT_ANY_THROW(runScript(withNames(c.script), &p)) << c.routine;
        // FileWrite(1, ...) is refused by name even though handle 1 was never opened, which shows
        // the check comes before any handle lookup.
        EXPECT_NE(p.lastError().message.find("Access denied to '" + std::string(c.routine) + "'"), std::string::npos)
            << c.routine << ": " << p.lastError().message;
    }
    EXPECT_FALSE(fs::exists(folder_ + "/new.txt"));
    EXPECT_EQ(contents(data_), "0123456789");
    // The refused FileSetAttr must not have removed the owner's write permission.
    EXPECT_TRUE(QFile::permissions(QString::fromStdString(data_)) & QFile::WriteOwner);

    TKSInterpreterProgram reader;
    reader.AllowFileChanges = false;
    // Reading is still allowed. After FileClose, seeking on H answers -1, giving "012-1".
    EXPECT_EQ(runScript(withNames(v + "begin H := FileOpen(%D, fmOpenRead); FileRead(H, S, 3); FileClose(H); "
                                      "Result := S + IntToStr(FileSeek(H, 0, 0)) end"),
                        &reader)
                  .toString(),
              "012-1");
}

} // namespace
