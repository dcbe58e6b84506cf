// TForm1's sheet options under the live picture: how many sheets the print
// dialog offers to print (the shop owner usually wants several at once), and
// the dashed tear line above the strips.
#include "mainform.h"

#include "sheetpicture.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

namespace {

// A print run of more sheets than this is a mistake in the box, not a plan.
constexpr int kMostCopies = 99;

} // namespace

void TForm1::buildSheetOptions()
{
    auto* caption = new QLabel(QStringLiteral("份数"), widget());
    caption->setGeometry(SheetPicture->left(), 237, 30, 20);
    CopiesBox = new QSpinBox(widget());
    CopiesBox->setObjectName(QStringLiteral("CopiesBox"));
    CopiesBox->setRange(1, kMostCopies);
    CopiesBox->setGeometry(SheetPicture->left() + 34, 235, 60, 24);
    caption->setBuddy(CopiesBox);
    QObject::connect(CopiesBox, &QSpinBox::valueChanged, widget(), [this] { scheduleTextsSave(); });
    TearLineBox = new QCheckBox(QStringLiteral("撕线"), widget());
    TearLineBox->setObjectName(QStringLiteral("TearLineBox"));
    TearLineBox->setToolTip(QStringLiteral("在纸条上方印一条虚线"));
    TearLineBox->setGeometry(SheetPicture->left() + 110, 237, 80, 20);
    QObject::connect(TearLineBox, &QCheckBox::toggled, widget(), [this] {
        scheduleLiveSheet();
        scheduleTextsSave();
    });
}
