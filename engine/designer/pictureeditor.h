// The picture's editor (its ShowEditor in the designer): the image loaded
// from a file, with a look at it, and the three drawing options: stretched
// into the object, centred, and kept in proportion (the last only while
// stretched). Nothing reaches the object until the editor is confirmed.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class TKSPictureView;

namespace designer {

class PictureEditor : public QDialog {
    Q_OBJECT
public:
    // Files larger than this are refused before they are read.
    static constexpr std::int64_t kMaxFileBytes = 100LL * 1024 * 1024;

    explicit PictureEditor(TKSPictureView& view, QWidget* parent = nullptr);

    QCheckBox* stretchedBox() const { return stretched_; }
    QCheckBox* centreBox() const { return centre_; }
    QCheckBox* ratioBox() const { return ratio_; }
    QLabel* pictureLabel() const { return look_; }
    // Takes the image of a file (GBK path); a file too large, unreadable or
    // not an image this program draws is refused with a message box saying
    // why, and the editor keeps what it had.
    bool loadFile(const std::string& path);
    void clearPicture();
    // Asks for a file and loads it.
    void chooseFile();
    void accept() override;

Q_SIGNALS:
    // The picture or its options changed on the object (one undo step).
    void applied();

private:
    void showPicture();
    void refuse(const QString& message);

    TKSPictureView& view_;
    std::string bytes_;
    QLabel* look_;
    QLabel* size_;
    QCheckBox* stretched_;
    QCheckBox* centre_;
    QCheckBox* ratio_;
};

} // namespace designer
