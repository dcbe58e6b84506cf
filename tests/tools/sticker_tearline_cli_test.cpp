// --tear-line draws a dashed line across the sheet just above the strips: in
// the rows between the upper frame and the strips, a row of dashes (dark and
// light in turn over most of the width) appears, and nothing without it.
#include "tool_support.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

// The darkest row's share of dark pixels and its number of dark runs, over
// the rows between the upper frame and the strips at 96 dpi (the strips'
// top frame lies at about row 517, the tear line at about row 510).
struct Row {
    double darkShare = 0;
    int runs = 0;
};

Row darkestRow(const QImage& sheet)
{
    Row darkest;
    for (int y = 500; y < 514 && y < sheet.height(); ++y) {
        int dark = 0, runs = 0;
        bool inRun = false;
        for (int x = 0; x < sheet.width(); ++x) {
            const bool isDark = qGray(sheet.pixel(x, y)) < 128;
            dark += isDark;
            runs += isDark && !inRun;
            inRun = isDark;
        }
        const double share = double(dark) / sheet.width();
        if (share > darkest.darkShare)
            darkest = {share, runs};
    }
    return darkest;
}

} // namespace

TEST(StickerTearLineCli, DashedLineAboveTheStripsOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QStringList texts{"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone", "13912345678"};
    const QString plain = dir.filePath("plain.png"), torn = dir.filePath("torn.png");
    ASSERT_EQ(tool(texts + QStringList{"-o", plain}).status, 0);
    const ToolRun run = tool(texts + QStringList{"--tear-line", "-o", torn});
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_LT(darkestRow(QImage(plain)).darkShare, 0.01);
    const Row line = darkestRow(QImage(torn));
    EXPECT_GT(line.darkShare, 0.3);
    EXPECT_LT(line.darkShare, 0.9);  // a solid line would darken the whole frame's width
    EXPECT_GT(line.runs, 50);        // dashes, not one stroke
}
