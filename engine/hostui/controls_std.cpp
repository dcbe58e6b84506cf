// Host controls: the standard controls over their Qt widgets.
#include "hostui/controls_std.h"

#include "hostui/controls_form.h"
#include "platform/qtext.h"

#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace hostui {

namespace {

// The Style property stores its value as an index into these names, which follow the order of
// ComboBoxStyle, so the stored default 0 is csDropDown.
const objectmodel::EnumType kComboStyleType("TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList"});

// A left-button release inside the widget: a click.
bool isClick(QEvent* event, const QWidget* widget)
{
    // Only the release counts: a press alone fires nothing, and a press released outside the
    // widget is no click either.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The mouse position is in widget coordinates, so rect(), whose origin is 0,0, is the area to
    // test; right and middle buttons are never clicks.
    return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

// The text without halves of characters beyond the BMP: QLineEdit cuts a
// paste at MaxLength UTF-16 units, which may split a pair, and a lone half
// has no form in engine text.
QString withoutHalfCharacters(const QString& text)
{
    // The result is never longer than the input, so reserving the input's size is enough.
    QString whole;
    whole.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high half is kept only together with the low half right after it: "a", high, low stays
        // three units, while "a" then a high half at the end becomes just "a".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            whole += c;
            whole += text[++i];
        } else if (!c.isSurrogate()) {
            // Ordinary units are kept; any unpaired half, high or low, matches neither branch and
            // is dropped.
            whole += c;
        }
    }
    return whole;
}

// Puts '\n' between lines with none at the end: {"a", "b"} gives "a\nb", and an empty list gives
// "".
std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += '\n';
        text += lines[i];
    }
    return text;
}

} // namespace

// --- Edit ------------------------------------------------------------------

const objectmodel::ClassInfo& Edit::staticClassInfo()
{
    // The function-local static builds the class description once, on the first call; the Color
    // default clWindow matches the colour given to the constructor.
    static const objectmodel::ClassInfo info = withTabProperties(objectmodel::ClassInfo::define<Edit>("TEdit", &WinControl::staticClassInfo()))
        .prop("Color", &Edit::color, &Edit::setColor).type("TColor").byDefault(graphics::clWindow)
        .prop("MaxLength", &Edit::maxLength, &Edit::setMaxLength).byDefault(0)
        .prop("ReadOnly", &Edit::readOnly, &Edit::setReadOnly).byDefault(false)
        .prop("Text", &Edit::text, &Edit::setText).type("TCaption")
        .event("OnChange", "TNotifyEvent", &Edit::onChange)
        .event("OnKeyDown", "TKeyEvent", &Edit::onKeyDown);
    return info;
}

// Every new edit starts at 121 by 21 until a stored form or the caller sets its bounds.
Edit::Edit(objectmodel::Component* owner) : WinControl(owner, new QLineEdit, graphics::clWindow, true)
{
    setBounds(0, 0, 121, 21);
    // The handler runs for typing and for setText alike.
    QObject::connect(edit(), &QLineEdit::textChanged, edit(), [this](const QString& text) {
        // When halves had to be dropped, the handler returns without firing; the setText below
        // re-enters it with whole text, so OnChange fires once, for the cleaned text.
        if (const QString whole = withoutHalfCharacters(text); whole.size() != text.size()) {
            const int cursor = edit()->cursorPosition();
            edit()->setText(whole);  // changes the text again: OnChange fires then
            // Dropping halves shortens the text, so the old cursor may lie past its end and is
            // clamped.
            edit()->setCursorPosition(std::min(cursor, int(whole.size())));
            return;
        }
        fire(onChange);
    });
}

QLineEdit* Edit::edit() const { return static_cast<QLineEdit*>(widget()); }

// Without a widget the getters answer empty or false and the setters do nothing; the other
// controls here follow the same rule.
std::string Edit::text() const { return edit() ? platform::fromQString(edit()->text()) : std::string(); }

void Edit::setText(const std::string& text)
{
    if (edit())
        edit()->setText(platform::toQString(text));
}

void Edit::setMaxLength(int length)
{
    // Negative lengths become 0.
    maxLength_ = std::max(length, 0);
    // The widget gets 32767 for 0, while maxLength() still answers 0, so a stored 0 reads back as
    // 0.
    if (edit())
        edit()->setMaxLength(maxLength_ == 0 ? 32767 : maxLength_);
}

bool Edit::readOnly() const { return edit() && edit()->isReadOnly(); }

void Edit::setReadOnly(bool readOnly)
{
    if (edit())
        edit()->setReadOnly(readOnly);
}

void Edit::applyColor()
{
    // Colours for which isRgbColor is false leave the palette as it is.
    if (!edit() || !graphics::isRgbColor(color()))
        return;
    // Only the Base role, the background of the editing area, changes; the palette's other roles
    // are kept.
    QPalette palette = edit()->palette();
    palette.setColor(QPalette::Base, graphics::toQColor(color()));
    edit()->setPalette(palette);
}

// Key-down goes to OnKeyDown first; a handler that clears Key consumes it.
bool Edit::widgetEvent(QEvent* event)
{
    // Without an OnKeyDown handler nothing is intercepted, and every event other than a key press
    // goes on to the widget.
    if (event->type() != QEvent::KeyPress || !onKeyDown)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A key with no virtual-key code (0) reaches the widget without OnKeyDown seeing it.
    int vk = virtualKeyOf(key->key());
    if (vk == 0)
        return false;
    // args[0] is Key and args[1] is Shift; the handler may write a new Key into args[0].
    objectmodel::EventArgs args{values::Variant(vk), values::Variant(shiftStateOf(key->modifiers()))};
    onKeyDown(this, args);
    // Answering true consumes the key: a handler that sets Key to 0 keeps it from the widget, any
    // other value lets it through.
    return !args.empty() && args[0].toInteger() == 0;
}

// --- Label -----------------------------------------------------------------

const objectmodel::ClassInfo& Label::staticClassInfo()
{
    // TLabel derives from Control rather than WinControl, so it gets no tab properties; the
    // AutoSize default true matches autoSize_.
    static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<Label>("TLabel", &Control::staticClassInfo())
        .prop("AutoSize", &Label::autoSize, &Label::setAutoSize).byDefault(true)
        .prop("Caption", &Label::caption, &Label::setCaption).type("TCaption")
        .event("OnClick", "TNotifyEvent", &Label::onClick);
    return info;
}

Label::Label(objectmodel::Component* owner) : Control(owner, new QLabel, graphics::clBtnFace)
{
    // Text starts at the top left, and the size 32 by 13 holds until AutoSize measures a caption.
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBounds(0, 0, 32, 13);
}

QLabel* Label::label() const { return static_cast<QLabel*>(widget()); }

// Answers the caption as set, marks included, not the widget's text.
std::string Label::caption() const { return caption_; }

// A caption marks its accelerator with "&" ("名称(&N):") and writes "&&" for
// one "&"; a label shows neither mark, as the platform's labels do.
std::string Label::shownCaption(std::string_view caption)
{
    // Works byte by byte: "&File" gives "File", "&&Save" gives "&Save", and a final lone "&"
    // stays, since no character follows it.
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // The "&" is skipped and the next character always appended, so in "a&&b" the second "&"
        // is kept and the result is "a&b".
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

void Label::setCaption(const std::string& caption)
{
    caption_ = caption;
    if (label())
        label()->setText(platform::toQString(shownCaption(caption)));
    // Sizing comes after the text is set, so sizeHint measures the new caption.
    adjustSize();
}

void Label::setAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    adjustSize();
}

// While a stored form is read, sizing waits until all properties are known.
void Label::adjustSize()
{
    // Skipped while the form is read; loaded() runs it once the caption, font and AutoSize are all
    // known.
    if (autoSize_ && label() && !isLoading()) {
        QSize size = label()->sizeHint();
        // Keeps the position and takes only the width and height from the widget's size hint.
        setBounds(left_, top_, size.width(), size.height());
    }
}

bool Label::widgetEvent(QEvent* event)
{
    // Answers false, so the widget still handles the release after OnClick.
    if (isClick(event, widget()))
        click();
    return false;
}

void Label::loaded()
{
    // Sizing held back while reading runs here, after the base class has handled loading.
    Control::loaded();
    adjustSize();
}

void Label::click() { fire(onClick); }

// --- GroupBox --------------------------------------------------------------

const objectmodel::ClassInfo& GroupBox::staticClassInfo()
{
    // Group boxes take the tab properties but no Color or events of their own.
    static const objectmodel::ClassInfo info =
        withTabProperties(objectmodel::ClassInfo::define<GroupBox>("TGroupBox", &WinControl::staticClassInfo()))
            .prop("Caption", &GroupBox::caption, &GroupBox::setCaption).type("TCaption");
    return info;
}

GroupBox::GroupBox(objectmodel::Component* owner) : WinControl(owner, new QGroupBox, graphics::clBtnFace, false)
{
    setBounds(0, 0, 185, 105);
    // Adds csAcceptsControls to the inherited style bits rather than replacing them.
    setControlStyle(controlStyle() | csAcceptsControls);
}

QGroupBox* GroupBox::box() const { return static_cast<QGroupBox*>(widget()); }

std::string GroupBox::caption() const { return box() ? platform::fromQString(box()->title()) : std::string(); }

void GroupBox::setCaption(const std::string& caption)
{
    if (box())
        box()->setTitle(platform::toQString(caption));
}

// --- Button ----------------------------------------------------------------

const objectmodel::ClassInfo& Button::staticClassInfo()
{
    static const objectmodel::ClassInfo info = withTabProperties(objectmodel::ClassInfo::define<Button>("TButton", &WinControl::staticClassInfo()))
        .prop("Cancel", &Button::isCancel, &Button::setCancel).byDefault(false)
        .prop("Caption", &Button::caption, &Button::setCaption).type("TCaption")
        .prop("Default", &Button::isDefault, &Button::setDefault).byDefault(false)
        .prop("ModalResult", &Button::modalResult, &Button::setModalResult).type("TModalResult").byDefault(0)
        .event("OnClick", "TNotifyEvent", &Button::onClick);
    return info;
}

Button::Button(objectmodel::Component* owner) : WinControl(owner, new QPushButton, graphics::clBtnFace, true)
{
    // Qt's auto-default lets a focused push button in a dialog answer Enter.
    button()->setAutoDefault(true);
    setBounds(0, 0, 75, 25);
    // Mouse clicks and press() both arrive through clicked, so the modal result and OnClick are
    // handled in click() alone.
    QObject::connect(button(), &QPushButton::clicked, button(), [this] { click(); });
}

QPushButton* Button::button() const { return static_cast<QPushButton*>(widget()); }

std::string Button::caption() const { return button() ? platform::fromQString(button()->text()) : std::string(); }

void Button::setCaption(const std::string& caption)
{
    if (button())
        button()->setText(platform::toQString(caption));
}

void Button::setDefault(bool value)
{
    // The flag is kept apart from the widget, so isDefault answers even without one.
    default_ = value;
    if (button())
        button()->setDefault(value);
}

void Button::press()
{
    // A disabled button is not pressed; QAbstractButton::click emits clicked, which leads to
    // click().
    if (button() && button()->isEnabled())
        button()->click();
}

// The form takes the modal result before OnClick runs.
void Button::click()
{
    // A ModalResult of 0 leaves the form's result alone, and a button with no parent form only
    // fires OnClick; with mrOk (1) the form's result is 1 before OnClick runs.
    if (Form* form = parentForm(); form && modalResult_ != 0)
        form->setModalResult(modalResult_);
    fire(onClick);
}

// --- BitBtn ----------------------------------------------------------------

const objectmodel::ClassInfo& BitBtn::staticClassInfo()
{
    // TBitBtn inherits TButton's properties and adds the glyph and its state count, NumGlyphs
    // defaulting to 1.
    static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<BitBtn>("TBitBtn", &Button::staticClassInfo())
        .object("Glyph", objectmodel::Picture::staticClassInfo(), &BitBtn::glyph, &BitBtn::setGlyph)
        .prop("NumGlyphs", &BitBtn::numGlyphs, &BitBtn::setNumGlyphs).type("TNumGlyphs").byDefault(1);
    return info;
}

BitBtn::BitBtn(objectmodel::Component* owner) : Button(owner)
{
    // Changes the glyph picture reports rebuild the button's icon.
    glyph_.onChange = [this] { applyGlyph(); };
}

void BitBtn::setNumGlyphs(int count)
{
    // Counts are clamped to 1..4, so 0 becomes 1 and 7 becomes 4, and the icon is rebuilt at once.
    numGlyphs_ = std::clamp(count, 1, 4);
    applyGlyph();
}

// State n of the glyph is its n-th equal slice; the bottom-left pixel's
// colour is transparent.
void BitBtn::applyGlyph()
{
    if (!button())
        return;
    const QImage& image = glyph_.image();
    // An empty glyph removes any icon shown before.
    if (image.isNull()) {
        button()->setIcon(QIcon());
        return;
    }
    // A 64-pixel-wide glyph with NumGlyphs 2 gives 32-pixel slices; an image narrower than the
    // count would give 0, so the slice is at least 1 pixel.
    int slice = std::max(image.width() / numGlyphs_, 1);
    auto state = [&](int n) {
        QPixmap pixmap = QPixmap::fromImage(image.copy(n * slice, 0, slice, image.height()));
        // The transparent colour comes from the bottom-left pixel of the whole image, the same for
        // every slice, not from each slice's own corner.
        QColor transparent = image.pixelColor(0, image.height() - 1);
        // MaskInColor makes every pixel of that colour transparent.
        pixmap.setMask(pixmap.createMaskFromColor(transparent, Qt::MaskInColor));
        return pixmap;
    };
    QIcon icon;
    icon.addPixmap(state(0), QIcon::Normal);
    // Only states 0 and 1 go into the icon; the disabled state needs the image to hold a full
    // second slice.
    if (numGlyphs_ >= 2 && image.width() >= 2 * slice)
        icon.addPixmap(state(1), QIcon::Disabled);
    button()->setIcon(icon);
    // The icon size is one slice, so the icon is shown at the slice's size.
    button()->setIconSize(QSize(slice, image.height()));
}

// --- Image -----------------------------------------------------------------

const objectmodel::ClassInfo& Image::staticClassInfo()
{
    // Center and Stretch both default to false, matching their fields.
    static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<Image>("TImage", &Control::staticClassInfo())
        .prop("Center", &Image::center, &Image::setCenter).byDefault(false)
        .object("Picture", objectmodel::Picture::staticClassInfo(), &Image::picture, &Image::setPicture)
        .prop("Stretch", &Image::stretch, &Image::setStretch).byDefault(false)
        .event("OnClick", "TNotifyEvent", &Image::onClick);
    return info;
}

Image::Image(objectmodel::Component* owner) : Control(owner, new QLabel, graphics::clBtnFace)
{
    // Changes the picture reports redraw the label at once.
    picture_.onChange = [this] { applyPicture(); };
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBounds(0, 0, 105, 105);
}

QLabel* Image::label() const { return static_cast<QLabel*>(widget()); }

void Image::setStretch(bool stretch)
{
    stretch_ = stretch;
    applyPicture();
}

void Image::setCenter(bool center)
{
    center_ = center;
    // Center switches the label's pixmap between centred and top-left placement.
    if (label())
        label()->setAlignment(center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

void Image::applyGeometry()
{
    // The base places the widget first; the picture is then redrawn, since Stretch scales to the
    // new width_ and height_.
    Control::applyGeometry();
    applyPicture();
}

void Image::applyPicture()
{
    if (!label())
        return;
    const QImage& image = picture_.image();
    // An empty picture clears the pixmap shown before.
    if (image.isNull()) {
        label()->clear();
        return;
    }
    // Stretch ignores the aspect ratio: a 50 by 20 picture in a 105 by 105 image becomes 105 by
    // 105; with a zero width or height the picture is shown unscaled.
    QImage shown = stretch_ && width_ > 0 && height_ > 0
                       ? image.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       : image;
    label()->setPixmap(QPixmap::fromImage(shown));
}

bool Image::widgetEvent(QEvent* event)
{
    // Clicks work as in Label: OnClick fires, and the event still reaches the widget.
    if (isClick(event, widget()))
        click();
    return false;
}

void Image::click() { fire(onClick); }

// --- CheckBox --------------------------------------------------------------

const objectmodel::ClassInfo& CheckBox::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        withTabProperties(objectmodel::ClassInfo::define<CheckBox>("TCheckBox", &WinControl::staticClassInfo()))
            .prop("Caption", &CheckBox::caption, &CheckBox::setCaption).type("TCaption")
            .prop("Checked", &CheckBox::checked, &CheckBox::setChecked).byDefault(false)
            .event("OnClick", "TNotifyEvent", &CheckBox::onClick);
    return info;
}

CheckBox::CheckBox(objectmodel::Component* owner) : WinControl(owner, new QCheckBox, graphics::clBtnFace, true)
{
    setBounds(0, 0, 97, 17);
    // toggled fires for clicks and setChecked alike, and only when the state changes, so
    // setChecked(true) on a checked box fires nothing.
    QObject::connect(box(), &QCheckBox::toggled, box(), [this] { fire(onClick); });
}

QCheckBox* CheckBox::box() const { return static_cast<QCheckBox*>(widget()); }

std::string CheckBox::caption() const { return box() ? platform::fromQString(box()->text()) : std::string(); }

void CheckBox::setCaption(const std::string& caption)
{
    if (box())
        box()->setText(platform::toQString(caption));
}

bool CheckBox::checked() const { return box() && box()->isChecked(); }

void CheckBox::setChecked(bool checked)
{
    if (box())
        box()->setChecked(checked);
}

// --- ComboBox --------------------------------------------------------------

const objectmodel::ClassInfo& ComboBox::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        withTabProperties(objectmodel::ClassInfo::define<ComboBox>("TComboBox", &WinControl::staticClassInfo()))
            .prop("Color", &ComboBox::color, &ComboBox::setColor).type("TColor").byDefault(graphics::clWindow)
            .object("Items", objectmodel::Strings::staticClassInfo(), &ComboBox::items, &ComboBox::setItems)
            .prop("ItemIndex", &ComboBox::itemIndex, &ComboBox::setItemIndex).notStored()
            .enumeration("Style", kComboStyleType, &ComboBox::style, &ComboBox::setStyle).byDefault(0)
            .prop("Text", &ComboBox::text, &ComboBox::setText).type("TCaption")
            .event("OnChange", "TNotifyEvent", &ComboBox::onChange);
    return info;
}

ComboBox::ComboBox(objectmodel::Component* owner) : WinControl(owner, new QComboBox, graphics::clWindow, true)
{
    // Starts editable to match the default DropDown style; setStyle changes this later.
    combo()->setEditable(true);
    // Text typed in the edit field is not added to the list, so the items come from Items alone.
    combo()->setInsertPolicy(QComboBox::NoInsert);
    items_.onChange = [this] { applyItems(); };
    setBounds(0, 0, 145, 21);
    // currentTextChanged follows typing, choosing an item and changes made in code, so OnChange
    // fires for each.
    QObject::connect(combo(), &QComboBox::currentTextChanged, combo(), [this] { fire(onChange); });
}

QComboBox* ComboBox::combo() const { return static_cast<QComboBox*>(widget()); }

void ComboBox::applyItems()
{
    if (!combo())
        return;
    // The current text is saved first, since clear() empties it.
    QString text = combo()->currentText();
    combo()->clear();
    for (const std::string& item : items_.lines())
        combo()->addItem(platform::toQString(item));
    if (combo()->isEditable()) {
        // An editable box ends with no item chosen and its earlier text restored; a DropDownList
        // box keeps whatever index the widget picks after the rebuild.
        combo()->setCurrentIndex(-1);
        combo()->setEditText(text);
    }
}

// Answers -1 without a widget or when no item is chosen.
int ComboBox::itemIndex() const { return combo() ? combo()->currentIndex() : -1; }

void ComboBox::setItemIndex(int index)
{
    if (combo())
        combo()->setCurrentIndex(index >= 0 && index < combo()->count() ? index : -1);
}

std::string ComboBox::text() const { return combo() ? platform::fromQString(combo()->currentText()) : std::string(); }

// An editable box takes any text; a list box selects the matching item.
void ComboBox::setText(const std::string& text)
{
    if (!combo())
        return;
    // In a list box, findText answers -1 when no item matches, which clears the choice.
    if (combo()->isEditable())
        combo()->setEditText(platform::toQString(text));
    else
        combo()->setCurrentIndex(combo()->findText(platform::toQString(text)));
}

// style_ is kept apart from the widget because DropDown and Simple both map to an editable widget;
// only DropDownList turns editing off.
void ComboBox::setStyle(ComboBoxStyle style)
{
    style_ = style;
    if (combo())
        combo()->setEditable(style != ComboBoxStyle::DropDownList);
}

// --- Memo ------------------------------------------------------------------

const objectmodel::ClassInfo& Memo::staticClassInfo()
{
    static const objectmodel::ClassInfo info = withTabProperties(objectmodel::ClassInfo::define<Memo>("TMemo", &WinControl::staticClassInfo()))
        .prop("Color", &Memo::color, &Memo::setColor).type("TColor").byDefault(graphics::clWindow)
        .object("Lines", objectmodel::Strings::staticClassInfo(), &Memo::lines, &Memo::setLines)
        .prop("ReadOnly", &Memo::readOnly, &Memo::setReadOnly).byDefault(false)
        .event("OnChange", "TNotifyEvent", &Memo::onChange);
    return info;
}

Memo::Memo(objectmodel::Component* owner) : WinControl(owner, new QPlainTextEdit, graphics::clWindow, true)
{
    // Every new memo starts at 185 by 89.
    setBounds(0, 0, 185, 89);
    // Lines to editor: setPlainText raises textChanged, whose handler sees syncing_ and returns,
    // so OnChange fires once and Lines is not split again from the editor's text.
    lines_.onChange = [this] {
        if (syncing_ || !editor())
            return;
        syncing_ = true;
        editor()->setPlainText(platform::toQString(joinLines(lines_.lines())));
        syncing_ = false;
        fire(onChange);
    };
    // Editor to Lines: if setText reports a change through lines_.onChange, the guard stops that
    // handler writing the text back into the editor.
    QObject::connect(editor(), &QPlainTextEdit::textChanged, editor(), [this] {
        if (syncing_)
            return;
        syncing_ = true;
        // Every edit splits the whole editor text into Lines again.
        lines_.setText(platform::fromQString(editor()->toPlainText()));
        syncing_ = false;
        fire(onChange);
    });
}

QPlainTextEdit* Memo::editor() const { return static_cast<QPlainTextEdit*>(widget()); }

bool Memo::readOnly() const { return editor() && editor()->isReadOnly(); }

void Memo::setReadOnly(bool readOnly)
{
    if (editor())
        editor()->setReadOnly(readOnly);
}

} // namespace hostui
