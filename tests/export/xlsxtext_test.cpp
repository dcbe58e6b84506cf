// Spreadsheet cell texts: texts shaped like the format's escapes read back as
// typed, texts over its length limit are cut with a mark instead of failing.
#include "documents/xlsxbook.h"
#include "documents/xlsxtext.h"
#include "platform/gbk.h"
#include "support/document_readers.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using documents::kCutMark;
using documents::kMaxCellTextUnits;
using documents::SpreadsheetCellText;

namespace {

// What a reader makes of a stored text: every _xHHHH_ is one character.
QString decoded(const QString& stored)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString text;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(stored); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += stored.mid(at, m.capturedStart() - at);
        text += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        at = m.capturedEnd();
    }
    return text + stored.mid(at);
}

} // namespace

TEST(SpreadsheetCellTextTest, EscapeShapedTextsReadBackAsTyped)
{
    const struct {
        QString typed, stored;
    } cases[] = {
        {"_x0041_", "_x005F_x0041_"},
        {"a_x00e9_b_x0041_", "a_x005F_x00e9_b_x005F_x0041_"},
        {"_x005F_", "_x005F_x005F_"},
        {"_x004_ _xG041_ x0041_ _x0041", "_x004_ _xG041_ x0041_ _x0041"},  // not escapes: unchanged
        {"价格 _x", "价格 _x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(SpreadsheetCellText(c.typed), c.stored);
        EXPECT_EQ(decoded(SpreadsheetCellText(c.typed)), c.typed);
    }
}

TEST(SpreadsheetCellTextTest, LongTextsAreCutWithAMarkAtAWholeCharacter)
{
    const QString exact(kMaxCellTextUnits, u'a');
    EXPECT_EQ(SpreadsheetCellText(exact), exact) << "the limit itself is kept whole";

    const QString over = exact + u'b';
    const QString cut = SpreadsheetCellText(over);
    EXPECT_EQ(cut.size(), kMaxCellTextUnits);
    EXPECT_EQ(cut.back(), QChar(kCutMark));
    EXPECT_TRUE(cut.startsWith(QString(kMaxCellTextUnits - 1, u'a')));

    // A character beyond the basic plane is never split at the cut.
    const QString pairs = QString(kMaxCellTextUnits - 2, u'a') + QStringLiteral("\U0001F600\U0001F600");
    const QString pairCut = SpreadsheetCellText(pairs);
    EXPECT_LE(pairCut.size(), kMaxCellTextUnits);
    EXPECT_FALSE(pairCut.at(pairCut.size() - 2).isHighSurrogate());

    // Escapes count where they are stored, and are never cut in half.
    QString escapes;
    while (escapes.size() < kMaxCellTextUnits)
        escapes += QStringLiteral("_x0041_");
    const QString escapeCut = SpreadsheetCellText(escapes);
    EXPECT_LE(escapeCut.size(), kMaxCellTextUnits);
    EXPECT_TRUE(escapeCut.chopped(1).endsWith(QStringLiteral("_x005F_x0041_"))) << escapeCut.right(20).toStdString();
}

// Through the workbook: the sheet's text is the typed one, cut or not.
TEST(SpreadsheetCellTextTest, WorkbookCellsReadBackAsTyped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("cells.xlsx");
    const std::string longText(40000, 'z');
    {
        documents::XlsxBook book;
        const int sheet = book.addSheet("Sheet");
        book.writeText(sheet, 0, 0, "_x0041_", {});
        book.writeText(sheet, 1, 0, longText, {});
        book.save(file.toStdString());
    }
    const std::string xml = docs::unzipped(file, QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_NE(xml.find("_x005F_x0041_"), std::string::npos) << xml.substr(0, 300);
    const docs::Sheet sheet = docs::readSheet(file);
    EXPECT_EQ(decoded(QString::fromStdString(sheet.cells.at("A1"))), "_x0041_");
    const QString cut = QString::fromStdString(sheet.cells.at("A2"));
    EXPECT_EQ(cut.size(), kMaxCellTextUnits);
    EXPECT_EQ(cut.back(), QChar(kCutMark));
}
