/*
 * Edits a picture object's image and drawing flags on a copy: bytes_ holds the image data and the
 * three check boxes hold the flags. Loading a file or clearing changes only bytes_ and refreshes
 * the preview. Only accept writes to the object: it sets the data when the bytes differ, sets all
 * three flags, and emits applied when either changed. The keep-in-proportion box is enabled only
 * while the stretched box is checked.
 */
#include "designer/pictureeditor.h"

#include "designer/texts.h"
#include "graphics/graphic.h"
#include "objects/picture.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/qtext.h"
#include "platform/uitexts.h"
#include "widgets/filedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace designer {

namespace {

constexpr int kLookSide = 240;  // pixels of the look at the image

} // namespace

PictureEditor::PictureEditor(TKSPictureView& view, QWidget* parent) : QDialog(parent), view_(view)
{
    setWindowTitle(uiText(text::PictureEditorTitle, "图片") + " - " + platform::toQString(view.Name()));
    // Without a picture, bytes_ stays empty and the preview shows the placeholder text.
    if (view.Picture)
        bytes_ = view.Picture->bytes();
    look_ = new QLabel;
    look_->setObjectName("picture");
    look_->setFixedSize(kLookSide, kLookSide);
    look_->setAlignment(Qt::AlignCenter);
    look_->setFrameShape(QFrame::StyledPanel);
    size_ = new QLabel;

    // The option captions are the picture's own menu entries.
    stretched_ = new QCheckBox(platform::toQString(platform::loadText(47190)));
    centre_ = new QCheckBox(platform::toQString(platform::loadText(47197)));
    ratio_ = new QCheckBox(platform::toQString(platform::loadText(47198)));
    stretched_->setObjectName("stretched");
    centre_->setObjectName("centre");
    ratio_->setObjectName("ratio");
    stretched_->setChecked(view.Flag(ksf::PictureStretched));
    centre_->setChecked(view.Flag(ksf::PictureCenter));
    ratio_->setChecked(view.Flag(ksf::PictureRatio));
    ratio_->setEnabled(stretched_->isChecked());
    ratio_->setToolTip(uiText(text::TipPictureRatio, "只在拉伸时有效"));
    // Unchecking stretched disables the ratio box but keeps its tick, and accept still stores the
    // ratio flag from that tick.
    connect(stretched_, &QCheckBox::toggled, ratio_, &QCheckBox::setEnabled);

    auto* load = new QPushButton(uiText(text::PictureLoad, "载入(&L)…"));
    load->setObjectName("load");
    load->setToolTip(uiText(text::TipPictureLoad, "从文件载入图片（BMP、JPEG、图标、图元文件，不超过 100 MB）"));
    auto* clear = new QPushButton(uiText(text::PictureClear, "清除(&C)"));
    clear->setObjectName("clear");
    connect(load, &QPushButton::clicked, this, &PictureEditor::chooseFile);
    connect(clear, &QPushButton::clicked, this, &PictureEditor::clearPicture);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(uiText(text::Ok, "确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(uiText(text::Cancel, "取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PictureEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PictureEditor::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(load);
    side->addWidget(clear);
    side->addSpacing(12);
    side->addWidget(stretched_);
    side->addWidget(centre_);
    side->addWidget(ratio_);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(look_);
    left->addWidget(size_);
    top->addLayout(left);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    showPicture();
}

void PictureEditor::showPicture()
{
    if (bytes_.empty()) {
        look_->setPixmap(QPixmap());
        look_->setText(uiText(text::PictureEmpty, "（无图片）"));
        size_->clear();
        return;
    }
    // fromRawData wraps bytes_ without copying, and the image is decoded at once, before bytes_
    // can change.
    const QImage image = QImage::fromData(QByteArray::fromRawData(bytes_.data(), qsizetype(bytes_.size())));
    if (image.isNull()) {  // a metafile: drawn by the engine, not shown here
        look_->setPixmap(QPixmap());
        look_->setText(uiText(text::PictureMetafile, "（图元文件）"));
        // The size is rounded up to whole kilobytes, so 1025 bytes shows as 2 KB.
        size_->setText(QString("%1 KB").arg((bytes_.size() + 1023) / 1024));
        return;
    }
    look_->setText(QString());
    // Scaled to fit 236 pixels square with its proportions kept, leaving a small margin inside the
    // 240-pixel frame.
    look_->setPixmap(QPixmap::fromImage(
        image.scaled(kLookSide - 4, kLookSide - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    size_->setText(QString("%1 × %2").arg(image.width()).arg(image.height()));
}

void PictureEditor::refuse(const QString& message)
{
    platform::messageBox(platform::fromQString(message), platform::fromQString(uiText(text::Title, "报表设计器")),
                         platform::MB_OK | platform::MB_ICONERROR);
}

bool PictureEditor::loadFile(const std::string& path)
{
    const QString shown = platform::toQString(path);
    const QFileInfo info(shown);
    // Only an existing file is size-checked here; a missing one goes on to fromFile. The size in
    // the message is in whole MB, rounded down.
    if (info.exists() && info.size() > kMaxFileBytes) {
        refuse(uiText(text::PictureTooLarge, "图片文件“%1”有 %2 MB，超过 100 MB，不能载入。")
                   .arg(info.fileName())
                   .arg(info.size() / (1024 * 1024)));
        return false;
    }
    // Every refusal returns before bytes_ is assigned, so the editor keeps its earlier picture.
    std::unique_ptr<graphics::Graphic> graphic;
    try {
        graphic = graphics::Graphic::fromFile(path);
    } catch (const std::exception& error) {
        refuse(uiText(text::PictureFailed, "无法载入图片“%1”。").arg(shown) + "\n" + platform::toQString(error.what()));
        return false;
    }
    // A header this program reads, and for images, pixels that decode.
    const bool drawable = graphic->drawable() &&
                          (graphic->kind() == graphics::GraphicKind::Metafile || !graphic->image().isNull());
    if (!drawable) {
        refuse(uiText(text::PictureUndecodable, "“%1”不是能显示的图片（文件损坏或格式不支持）。").arg(info.fileName()));
        return false;
    }
    bytes_ = graphic->bytes();
    showPicture();
    return true;
}

void PictureEditor::clearPicture()
{
    bytes_.clear();
    showPicture();
}

void PictureEditor::chooseFile()
{
    TKSFileDialog dialog(TKSFileDialog::Kind::Open);
    dialog.Filter = platform::fromQString(uiText(
        text::PictureFilter,
        "图片 (*.bmp *.jpg *.jpeg *.ico *.wmf *.emf)|*.bmp;*.jpg;*.jpeg;*.ico;*.wmf;*.emf|所有文件 (*)|*"));
    dialog.FileMustExist = true;
    // A cancelled file dialog loads nothing.
    if (dialog.Execute(this))
        loadFile(dialog.FileName);
}

void PictureEditor::accept()
{
    // Snapshots the object's data and flags; they are compared afterwards to decide on setData and
    // on applied.
    const std::string before = view_.Picture ? view_.Picture->bytes() : std::string();
    const std::uint32_t flagsBefore = view_.Flags;
    // PictureObject and setData are reached only when the bytes changed, so confirming with the
    // same data leaves the object's picture as it was.
    if (bytes_ != before)
        view_.PictureObject()->setData(bytes_);
    view_.SetFlag(ksf::PictureStretched, stretched_->isChecked());
    view_.SetFlag(ksf::PictureCenter, centre_->isChecked());
    view_.SetFlag(ksf::PictureRatio, ratio_->isChecked());
    // applied fires at most once per confirmation, and not at all when nothing differs from the
    // snapshot.
    if (bytes_ != before || view_.Flags != flagsBefore)
        Q_EMIT applied();
    QDialog::accept();
}

} // namespace designer
