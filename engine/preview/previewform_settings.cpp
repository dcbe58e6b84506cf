// TKSPreviewForm: settings kept between runs: the border option, its pen
// colour, the outline width and the dialogs' last folder
// ("DefaultPreviewForm"), and the window's placement.
#include "preview/previewform.h"

#include "core/report.h"
#include "platform/qtext.h"
#include "platform/settings.h"
#include "preview/preview.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

// Root under which both the options key and the per-class placement keys are built; the trailing
// separator lets the subkey names be appended directly.
const char* const kRootKey = "Software\\Marrowind\\Tabellomatics\\";
// Fallback for OutlineWidth. Unlike the other options, the preview's current width is not used as
// the default.
constexpr int kDefaultOutlineWidth = 200;

// The one key shared by the three preview options and DialogFolder.
std::string settingsKey()
{
    return std::string(kRootKey) + "DefaultPreviewForm";
}

std::string placementKey(const TKSPreviewForm& form)
{
    // One placement per form class, so every form of the same class reads and writes the same
    // position and size.
    return std::string(kRootKey) + "Form\\" + form.className();
}

bool isMdiChild(const TKSPreviewForm& form)
{
    // With no report the form is treated as a separate window, and its placement is read and
    // written.
    return form.Report() && form.Report()->MDIPreview;
}

} // namespace

// Each read falls back to the value already in place, so a missing entry leaves that option or
// bound unchanged.
void TKSPreviewForm::ReadSettings()
{
    platform::Settings store = platform::Settings::userStore();
    const std::string key = settingsKey();
    TKSPreviewOptions& options = *Preview->Options();
    options.DrawBorder = store.readBool(key, "DrawBorder", options.DrawBorder);
    // The colour is read as an int, the same conversion WriteSettings uses to store it.
    options.BorderPen()->color = graphics::Color(store.readInteger(key, "DrawPenColor", int(options.BorderPen()->color)));
    Preview->SetOutlineWidth(store.readInteger(key, "OutlineWidth", kDefaultOutlineWidth));

    // An MDI child still reads the three options; only its placement is skipped.
    if (isMdiChild(*this))
        return;
    const std::string place = placementKey(*this);
    // Defaults to true, so with no stored placement the window opens maximized.
    const bool maximized = store.readBool(place, "Maximized", true);
    // The bounds are set before the window state is applied, so a maximized window also has these
    // stored bounds set.
    setBounds(store.readInteger(place, "XPosition", left()), store.readInteger(place, "YPosition", top()),
              store.readInteger(place, "Width", width()), store.readInteger(place, "Height", height()));
    widget()->setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

void TKSPreviewForm::WriteSettings()
{
    platform::Settings store = platform::Settings::userStore();
    const std::string key = settingsKey();
    const TKSPreviewOptions& options = *Preview->Options();
    store.writeBool(key, "DrawBorder", options.DrawBorder);
    store.writeInteger(key, "DrawPenColor", int(options.BorderPen()->color));
    store.writeInteger(key, "OutlineWidth", Preview->OutlineWidth());

    // Without a widget there is no geometry to measure, but the options above have already been
    // stored.
    if (isMdiChild(*this) || !widget())
        return;
    // The normal placement, so that a maximized window comes back to it
    // when it is restored.
    const QRect normal = widget()->isMaximized() ? widget()->normalGeometry() : widget()->geometry();
    const std::string place = placementKey(*this);
    store.writeInteger(place, "XPosition", normal.x());
    store.writeInteger(place, "YPosition", normal.y());
    // The stored size adds the frame on both sides and the caption to the inner geometry. For
    // example, an 800 by 600 area with frameWidth 4 and captionHeight 20 is stored as 808 by 628.
    store.writeInteger(place, "Width", normal.width() + 2 * frameWidth());
    store.writeInteger(place, "Height", normal.height() + 2 * frameWidth() + captionHeight());
    store.writeBool(place, "Maximized", widget()->isMaximized());
    // Writes the entries out now instead of waiting for the store to do it.
    store.flush();
}

std::string TKSPreviewForm::RememberedFolder()
{
    const std::string folder = platform::Settings::userStore().readString(settingsKey(), "DialogFolder");
    // Gives an empty result both when nothing is stored and when the stored folder no longer
    // exists, so the dialogs never start in a removed folder.
    return !folder.empty() && QDir(platform::toQString(folder)).exists() ? folder : std::string();
}

void TKSPreviewForm::RememberFolder(const std::string& fileName)
{
    // An empty name leaves both dialogs and the stored folder as they were.
    if (fileName.empty())
        return;
    // Only the folder is kept, as an absolute path. A relative name is resolved against the
    // current directory; for example "C:/rep/a.ksp" gives "C:/rep".
    const std::string folder = platform::fromQString(QFileInfo(platform::toQString(fileName)).absolutePath());
    OpenDialog.InitialDir = folder;
    SaveDialog.InitialDir = folder;
    platform::Settings store = platform::Settings::userStore();
    store.writeString(settingsKey(), "DialogFolder", folder);
    store.flush();
}
