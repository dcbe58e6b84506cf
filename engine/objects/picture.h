// TKSPictureView: a report object showing one graphic, stored in the template and
// in every prepared page, loaded from a file or a binary dataset field when placed.
#pragma once

#include "graphics/graphic.h"
#include "objectmodel/picture.h"
#include "objects/view.h"

#include <memory>
#include <string>

enum TKSPictureSource : std::uint8_t { kspsPicture, kspsFileName };
enum TKSBlobType : std::uint8_t { ksbtBitmap, ksbtMetafile, ksbtIcon, ksbtJPEG, ksbtGIF, ksbtAuto };
enum TKSPictureFormat : std::uint8_t { kspfBorland, kspfMicrosoft, kspfAuto };

class TKSPictureView : public TKSReportView {
public:
    TK_CLASS_INFO
    static constexpr int kPartVersion = 1;

    TKSPictureView();

    std::unique_ptr<graphics::Graphic> Picture;  // null or empty: no image
    TKSPictureSource PictureSource = kspsPicture;
    TKSBlobType BlobType = ksbtAuto;
    TKSPictureFormat PictureFormat = kspfBorland;

    // The published Picture: the graphic above as a picture object, filled
    // from it on every request; changing it replaces the graphic.
    objectmodel::Picture* PictureObject() const;

    void ClearContents() override;
    // Stretched, centred, kept in proportion (the last only while stretched).
    void DefinePopupMenu(TKSDesignMenu& menu) override;
    void LoadFromStream(streams::Stream& s) override;
    void SaveToStream(streams::Stream& s) override;
    void Draw(graphics::Canvas& canvas) override;
    void PlaceOnEndPage(streams::Stream& s) override;
    void GetBlob() override;

    // The rectangle the graphic is drawn into, from DrawRect and the picture options.
    graphics::Rect TargetRect(int pictureWidth, int pictureHeight) const;
    // Image kind of field bytes (ksbtAuto detection).
    static TKSBlobType DetectKind(std::string_view bytes);
    // The data inside a database object wrapper (bytes starting 15 1C); unchanged
    // when the wrapper is damaged.
    static std::string Unwrap(std::string_view bytes);

private:
    void TakePictureObject();

    mutable objectmodel::Picture pictureObject_;
    bool syncingPicture_ = false;
    void LoadBlob(std::string bytes, TKSBlobType kind);
};
