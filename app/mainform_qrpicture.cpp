// TForm1's QR picture button: a shop usually has its code already, as a
// picture (a payment or messaging code); it is read from the picture and put
// into the QR field as text, so the sheet draws it crisp at its own size.
#include "mainform.h"

#include "qrpicture.h"

#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "widgets/filedialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

namespace {

std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

constexpr int kButtonWidth = 36;
constexpr int kButtonGap = 2;

} // namespace

void TForm1::buildQrPictureMenu()
{
    QWidget* field = Edit6->widget();
    QrPictureButton = new QToolButton(field->parentWidget());
    QrPictureButton->setObjectName(QStringLiteral("QrPictureButton"));
    QrPictureButton->setText(QStringLiteral("图片"));
    QrPictureButton->setToolTip(QStringLiteral("从图片读出已有的二维码（收款码、微信码等），印得清清楚楚"));
    QrPictureButton->setPopupMode(QToolButton::InstantPopup);
    // The field gives up the room the button takes at its right.
    const QRect place = field->geometry();
    field->setGeometry(place.adjusted(0, 0, -(kButtonWidth + kButtonGap), 0));
    QrPictureButton->setGeometry(place.right() + 1 - kButtonWidth, place.top(), kButtonWidth, place.height());
    auto* menu = new QMenu(QrPictureButton);
    OpenQrPictureAction = menu->addAction(QStringLiteral("打开二维码图片…"));
    OpenQrPictureAction->setObjectName(QStringLiteral("OpenQrPictureAction"));
    PasteQrPictureAction = menu->addAction(QStringLiteral("粘贴二维码图片"));
    PasteQrPictureAction->setObjectName(QStringLiteral("PasteQrPictureAction"));
    QrPictureButton->setMenu(menu);
    QObject::connect(OpenQrPictureAction, &QAction::triggered, widget(), [this] { OpenQrPicture(); });
    QObject::connect(PasteQrPictureAction, &QAction::triggered, widget(), [this] { PasteQrPicture(); });
    // Pasting is offered while the clipboard holds a picture.
    const auto offerPaste = [this] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        PasteQrPictureAction->setEnabled(data && data->hasImage());
    };
    QObject::connect(menu, &QMenu::aboutToShow, widget(), offerPaste);
}

bool TForm1::OpenQrPicture()
{
    TKSFileDialog dialog(TKSFileDialog::Kind::Open);
    dialog.Title = gbk("打开二维码图片");
    dialog.Filter = gbk("图片 (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp)|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp|所有文件|*");
    dialog.FileMustExist = true;
    if (!dialog.Execute(widget()))
        return false;
    return useQrReading(ReadQrPictureFile(QString::fromUtf8(platform::gbkToUtf8(dialog.FileName))));
}

bool TForm1::PasteQrPicture()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) {
        platform::messageBox(gbk("剪贴板里没有图片。请先复制二维码的图片。"), gbk("二维码"),
                             platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    return useQrReading(ReadQrPicture(qvariant_cast<QImage>(data->imageData())));
}

bool TForm1::useQrReading(const QrPictureReading& reading)
{
    if (!reading.ok()) {
        platform::messageBox(reading.error, gbk("二维码"), platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    // A longer text would be cut by the field, and the code drawn would
    // then lead somewhere else.
    auto* line = qobject_cast<QLineEdit*>(Edit6->widget());
    const qsizetype length = QString::fromUtf8(platform::gbkToUtf8(reading.text)).size();
    if (line && length > line->maxLength()) {
        platform::messageBox(gbk("这个二维码里的文字太长（") + std::to_string(length) + gbk(" 个字），二维码一栏最多 ")
                                 + std::to_string(line->maxLength()) + gbk(" 个字。"),
                             gbk("二维码"), platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    Edit6->setText(reading.text);  // the live picture and the saved texts follow the field
    return true;
}
