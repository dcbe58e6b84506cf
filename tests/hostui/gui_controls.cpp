// Host controls driven as real widgets (offscreen): a main window read from
// form text, key events, modal loops, buttons, glyphs, pictures and lists.
#include "graphics/graphic.h"
#include "hostui/controls.h"
#include "objectmodel/formtext.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/qtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

using namespace platform;
using namespace values;
using namespace graphics;
using namespace objectmodel;
using namespace hostui;

namespace {

// Controls hold strings as GBK bytes while their widgets show Unicode, so expected captions and
// texts are converted before comparing.
std::string gbk(const char* utf8) { return utf8ToGbk(utf8); }

// Edit2 is created before Edit1, but their TabOrder puts Edit1 first. Edit4 is stored hidden, and
// Label4 is not auto-sized. The tests below rely on these values.
const char* const kMainForm = R"(object Form1: TForm1
  Left = 224
  Top = 241
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Tearvello'
  Width = 312
  Height = 258
  Position = poScreenCenter
  OnShow = FormShow
  object Label4: TLabel
    Left = 224
    Top = 10
    Width = 73
    Height = 13
    Cursor = crHandPoint
    Font.Charset = 134
    Font.Color = clBlue
    Font.Height = -13
    Font.Name = '宋体'
    Font.Style = [fsBold, fsUnderline]
    AutoSize = False
    Caption = '关于本软件'
    OnClick = Label4Click
  end
  object GroupBox1: TGroupBox
    Left = 8
    Top = 32
    Width = 289
    Height = 121
    TabOrder = 0
    object Edit2: TEdit
      Left = 80
      Top = 52
      Width = 185
      Height = 21
      TabOrder = 1
      OnKeyDown = EditKeyDown
    end
    object Edit1: TEdit
      Left = 80
      Top = 19
      Width = 185
      Height = 21
      TabOrder = 0
      OnKeyDown = EditKeyDown
    end
  end
  object BitBtn1: TBitBtn
    Left = 64
    Top = 168
    Width = 75
    Height = 25
    TabOrder = 1
    Caption = '打印'
    OnClick = PrintClick
    NumGlyphs = 2
  end
  object Edit4: TEdit
    Left = 24
    Top = 176
    Width = 121
    Height = 21
    TabOrder = 3
    Visible = False
  end
end
)";

} // namespace

// Each private slot is one test; init clears the counters and the key list before every slot, so
// what they record belongs to that slot alone.
class ControlsTest : public QObject {
    Q_OBJECT

private:
    // Handlers of the main form, found by name like a form's methods.
    std::optional<MethodValue> handler(std::string_view name)
    {
        // Only the four names used in the form text are answered; any other name gets no handler.
        if (name == "FormShow")
            return MethodValue{[this](Object*, EventArgs&) { ++shows; }};
        if (name == "Label4Click")
            return MethodValue{[this](Object*, EventArgs&) { ++aboutClicks; }};
        if (name == "PrintClick")
            return MethodValue{[this](Object*, EventArgs&) { ++prints; }};
        if (name == "EditKeyDown") {
            // Records each key code, then acts on the same argument the control will see
            // afterwards.
            return MethodValue{[this](Object* sender, EventArgs& args) {
                keys.push_back(args.at(0).toInteger());
                // The edit's owner is the form that read it, so both edits can be found by name
                // from there.
                auto* form = static_cast<Component*>(sender)->owner();
                // Enter in Edit1 moves focus to Edit2; the key itself is left as it is.
                if (args[0].toInteger() == VK_RETURN && sender == form->findComponent("Edit1"))
                    static_cast<WinControl*>(form->findComponent("Edit2"))->setFocus();
                // Setting the key argument to 0 is how a handler keeps the key from reaching the
                // edit.
                if (args[0].toInteger() == 'X')
                    args[0] = Variant(0);  // swallowed
            }};
        }
        return std::nullopt;
    }

    std::unique_ptr<Form> readMainForm()
    {
        auto form = std::make_unique<Form>();
        // The lambda passes each event name met in the form text to handler, so handlers are bound
        // while the form is read.
        readForm(kMainForm, *form, [this](std::string_view name) { return handler(name); });
        return form;
    }

    template <class T> static T* find(Form& form, const char* name)
    {
        // Gives null when the named component is not a T.
        return dynamic_cast<T*>(form.findComponent(name));
    }

    int shows = 0;
    int aboutClicks = 0;
    int prints = 0;
    std::vector<int> keys;

private Q_SLOTS:
    // Runs once, before the first slot.
    void initTestCase() { registerHostControls(); }
    void init()
    {
        // Counters are shared by all slots, so each slot starts from zero.
        shows = aboutClicks = prints = 0;
        keys.clear();
    }

    void mainFormReadsIntoWidgets()
    {
        std::unique_ptr<Form> form = readMainForm();
        QCOMPARE(form->caption(), std::string("Tearvello"));
        QCOMPARE(form->widget()->windowTitle(), QString("Tearvello"));
        QCOMPARE(form->width(), 312);
        QCOMPARE(form->height(), 258);
        // The widget is the client area: outer width minus a frame on each side, and the widget
        // size matches the client size.
        QCOMPARE(form->clientWidth(), 312 - 2 * form->frameWidth());
        QCOMPARE(form->widget()->size(), QSize(form->clientWidth(), form->clientHeight()));
        // BorderIcons [biSystemMenu] gives a close button but no minimize or maximize button.
        QVERIFY(form->widget()->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(form->widget()->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form->widget()->windowFlags() & Qt::WindowMaximizeButtonHint));

        auto* group = find<GroupBox>(*form, "GroupBox1");
        auto* edit1 = find<Edit>(*form, "Edit1");
        auto* label = find<Label>(*form, "Label4");
        QVERIFY(group && edit1 && label);
        QCOMPARE(edit1->parent(), group);
        QCOMPARE(edit1->widget()->parentWidget(), group->widget());
        // Edit1's widget is a child of the group's widget, so its stored 80,19 is relative to the
        // group.
        QCOMPARE(edit1->widget()->geometry(), QRect(80, 19, 185, 21));  // relative to the group
        QCOMPARE(label->widget()->geometry(), QRect(224, 10, 73, 13));  // no auto-size
        QCOMPARE(label->widget()->cursor().shape(), Qt::PointingHandCursor);
        QFont font = label->widget()->font();
        QVERIFY(font.bold());
        QVERIFY(font.underline());
        // Font.Height -13 becomes a 13-pixel font; clBlue shows as pure blue.
        QCOMPARE(font.pixelSize(), 13);
        QCOMPARE(label->widget()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(label->caption(), gbk("关于本软件"));

        // Hidden fields stay hidden when the window shows; OnShow runs; centred.
        form->show();
        QCOMPARE(shows, 1);
        QVERIFY(!find<Edit>(*form, "Edit4")->widget()->isVisible());
        QVERIFY(edit1->widget()->isVisible());
        QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // poScreenCenter places the 312-wide window midway: on a 1920-wide screen starting at 0
        // that is (1920 - 312) / 2 = 804.
        QCOMPARE(form->left(), screen.left() + (screen.width() - 312) / 2);
        form->hide();
    }

    void scriptPathsReachTheWindowsFields()
    {
        std::unique_ptr<Form> form = readMainForm();
        find<Edit>(*form, "Edit1")->setText(gbk("请写广告内容"));
        // The lookup is made with "form1" while the form is named Form1, and it still finds the
        // form that is alive.
        Component* window = objectmodel::screen::find("form1");
        QCOMPARE(window, form.get());
        std::optional<Variant> text = getPropertyPath(*window, "Edit1.Text");
        QVERIFY(text);
        QCOMPARE(text->toString(), gbk("请写广告内容"));
        // A hidden edit still takes text by path; its widget shows the two GBK parts joined,
        // converted to Unicode.
        QVERIFY(setPropertyPath(*window, "Edit4.Text", Variant(gbk("地址：") + gbk("请写地址"))));
        QCOMPARE(find<Edit>(*form, "Edit4")->widget()->property("text").toString(), QString("地址：请写地址"));
        QCOMPARE(getPropertyPath(*window, "Label4.Font.Name")->toString(), gbk("宋体"));
        QCOMPARE(getPropertyPath(*window, "Edit4.Visible")->toBool(), false);
        form.reset();
        // Once the form is destroyed, its name no longer finds it.
        QCOMPARE(objectmodel::screen::find("Form1"), nullptr);
    }

    void enterMovesFocusWithoutConsumingTheKey()
    {
        std::unique_ptr<Form> form = readMainForm();
        form->show();
        auto* edit1 = find<Edit>(*form, "Edit1");
        auto* edit2 = find<Edit>(*form, "Edit2");
        edit1->setFocus();
        // With Shift held, the handler sees the Shift key go down first and then Return.
        QTest::keyClick(edit1->widget(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(keys, (std::vector<int>{VK_SHIFT, VK_RETURN}));
        QCOMPARE(form->widget()->focusWidget(), edit2->widget());
        // Enter is not handed on to BitBtn1: it is not a default button.
        QCOMPARE(prints, 0);  // Enter does not press the print button

        // A handler that clears Key swallows it; other keys reach the edit.
        QTest::keyClicks(edit2->widget(), "aXb");
        QCOMPARE(edit2->text(), std::string("ab"));
        QCOMPARE(keys, (std::vector<int>{VK_SHIFT, VK_RETURN, 'A', 'X', 'B'}));

        // Tab order follows TabOrder, not creation order.
        edit1->setFocus();
        // Tab from Edit1 goes to Edit2 because of TabOrder, although Edit2 was read first.
        QTest::keyClick(edit1->widget(), Qt::Key_Tab);
        QCOMPARE(form->widget()->focusWidget(), edit2->widget());
        form->hide();
    }

    void editTextAndChangeEvents()
    {
        // A lone edit, with no form around it, still has a widget and raises its events.
        Edit edit;
        int changes = 0;
        edit.onChange = MethodValue{[&](Object* sender, EventArgs&) {
            QCOMPARE(sender, &edit);
            ++changes;
        }};
        // Setting Text through the property system updates the widget and fires OnChange exactly
        // once.
        objectmodel::setProperty(edit, "Text", Variant(gbk("联系电话")));
        QCOMPARE(static_cast<QLineEdit*>(edit.widget())->text(), QString("联系电话"));
        QCOMPARE(changes, 1);
        objectmodel::setProperty(edit, "MaxLength", Variant(3));
        QCOMPARE(static_cast<QLineEdit*>(edit.widget())->maxLength(), 3);
        objectmodel::setProperty(edit, "ReadOnly", Variant(true));
        QVERIFY(static_cast<QLineEdit*>(edit.widget())->isReadOnly());
        // The OnKeyDown property reports its event type by name.
        QCOMPARE(findProperty(edit, "OnKeyDown")->typeName(), std::string("TKeyEvent"));
    }

    void showModalEndsWithTheButtonsResult()
    {
        Form form;
        // The constructor argument makes the form the owner; setParent is a separate step that
        // puts the button inside the form.
        auto* ok = new Button(&form);
        ok->setParent(&form);
        ok->setModalResult(mrOk);
        int clicks = 0;
        ok->onClick = MethodValue{[&](Object*, EventArgs&) {
            QCOMPARE(form.modalResult(), mrOk);  // set before OnClick runs
            ++clicks;
        }};
        // showModal blocks in its own loop, so the click is queued to run once that loop is
        // spinning.
        QTimer::singleShot(0, [ok] { static_cast<QPushButton*>(ok->widget())->click(); });
        // showModal answers the clicked button's ModalResult, and OnClick already sees that result
        // on the form.
        QCOMPARE(form.showModal(), mrOk);
        QCOMPARE(clicks, 1);
        // When the loop ends, the window is hidden and no longer modal.
        QVERIFY(!form.widget()->isVisible());
        QVERIFY(!form.isModal());
    }

    void closingAModalWindowAnswersCancelUnlessOnCloseRefuses()
    {
        Form form;
        int closes = 0;
        // OnClose gets caHide as its default action; setting caNone refuses the close, and the
        // window stays visible.
        form.onClose = MethodValue{[&](Object*, EventArgs& args) {
            QCOMPARE(args.at(0).toInteger(), caHide);
            if (++closes == 1)
                args[0] = Variant(caNone);  // the first close is refused
        }};
        QTimer::singleShot(0, [&] {
            form.close();
            QVERIFY(form.widget()->isVisible());
            // The second close is accepted; with no result set, showModal answers mrCancel.
            form.close();
        });
        QCOMPARE(form.showModal(), mrCancel);
        QCOMPARE(closes, 2);

        // A result set by the show handler ends the loop at once.
        form.onShow = MethodValue{[&](Object*, EventArgs&) { form.setModalResult(mrYes); }};
        QCOMPARE(form.showModal(), mrYes);
    }

    void defaultAndCancelButtonsAnswerEnterAndEscape()
    {
        Form form;
        auto* edit = new Edit(&form);
        edit->setParent(&form);
        auto* yes = new Button(&form);
        yes->setParent(&form);
        // Enter in the edit presses the default button and Escape presses the cancel button, each
        // ending the loop with that button's result.
        yes->setDefault(true);
        yes->setModalResult(mrYes);
        auto* no = new Button(&form);
        no->setParent(&form);
        no->setCancel(true);
        no->setModalResult(mrNo);

        QTimer::singleShot(0, [edit] { QTest::keyClick(edit->widget(), Qt::Key_Return); });
        QCOMPARE(form.showModal(), mrYes);
        QTimer::singleShot(0, [edit] { QTest::keyClick(edit->widget(), Qt::Key_Escape); });
        QCOMPARE(form.showModal(), mrNo);
    }

    void labelClicksAndAutoSize()
    {
        Form form;
        auto* label = new Label(&form);
        label->setParent(&form);
        int clicks = 0;
        label->onClick = MethodValue{[&](Object*, EventArgs&) { ++clicks; }};
        // With no AutoSize setting, the label sizes itself to its caption, and its widget width
        // follows.
        label->setCaption("A rather long caption");
        int wide = label->width();
        label->setCaption("A");
        QVERIFY(label->width() < wide);
        QCOMPARE(label->widget()->width(), label->width());
        form.show();
        // Only the left button counts as a click.
        QTest::mouseClick(label->widget(), Qt::LeftButton);
        QTest::mouseClick(label->widget(), Qt::RightButton);
        QCOMPARE(clicks, 1);
        form.hide();
    }

    // A caption's accelerator mark is not shown; "&&" shows one "&".
    void labelShowsNoAcceleratorMark_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        // A single & before a character is dropped, a doubled one shows once, and a trailing one
        // is shown as it is.
        QTest::newRow("accelerator") << "名称(&N):" << "名称(N):";
        QTest::newRow("doubled") << "A && B" << "A & B";
        QTest::newRow("at the end") << "Save &" << "Save &";
        QTest::newRow("none") << "关于本软件" << "关于本软件";
    }

    void labelShowsNoAcceleratorMark()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        Form form;
        auto* label = new Label(&form);
        label->setCaption(fromQString(caption));
        QCOMPARE(static_cast<QLabel*>(label->widget())->text(), shown);
        // The caption keeps the marks; only the widget's text drops them.
        QCOMPARE(label->caption(), fromQString(caption));
    }

    // With NumGlyphs 2, the 32-pixel-wide glyph is split into two 16 by 16 images: the left for
    // the normal state, the right for the disabled one.
    void bitBtnGlyphHasANormalAndADisabledState()
    {
        // 32x16: left half red (normal), right half blue (disabled), with a
        // white bottom-left pixel marking the transparent colour.
        QImage image(32, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int y = 0; y < 16; ++y)
            for (int x = 16; x < 32; ++x)
                image.setPixelColor(x, y, Qt::blue);
        // The bottom-left pixel's colour becomes transparent, so that pixel has alpha 0 in the
        // normal icon.
        image.setPixelColor(0, 15, Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");

        BitBtn button;
        button.glyph()->setData(png.toStdString());
        // NumGlyphs is set after the data, and the icon is built from both.
        objectmodel::setProperty(button, "NumGlyphs", Variant(2));
        QIcon icon = static_cast<QPushButton*>(button.widget())->icon();
        QVERIFY(!icon.isNull());
        QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
        QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
        QCOMPARE(normal.pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(disabled.pixelColor(8, 8), QColor(Qt::blue));
        QCOMPARE(normal.pixelColor(0, 15).alpha(), 0);
        QCOMPARE(static_cast<QPushButton*>(button.widget())->iconSize(), QSize(16, 16));
    }

    void imageShowsAJpegPicture()
    {
        QImage source(40, 20, QImage::Format_RGB32);
        source.fill(QColor(0, 128, 0));
        Image image;
        // Picture data is stored as hex between braces. Stretch scales the 40 by 20 picture to the
        // 80 by 60 control, so its middle pixel is still green.
        readForm("object Image1: TImage\n  Picture.Data = {" +
                     QByteArray::fromStdString(encodeJpeg(source, 90)).toHex().toStdString() +
                     "}\n  Stretch = True\n  Width = 80\n  Height = 60\nend\n",
                 image);
        QCOMPARE(image.picture()->image().size(), QSize(40, 20));
        QPixmap shown = static_cast<QLabel*>(image.widget())->pixmap();
        QCOMPARE(shown.size(), QSize(80, 60));
        QColor middle = shown.toImage().pixelColor(40, 30);
        QVERIFY(middle.green() > 100 && middle.red() < 40);

        // Data that does not read as a picture leaves the picture empty and the label without a
        // pixmap.
        image.picture()->setData("not a picture");
        QVERIFY(image.picture()->empty());
        QVERIFY(static_cast<QLabel*>(image.widget())->pixmap().isNull());
    }

    void listsAndCheckBoxes()
    {
        ComboBox combo;
        combo.items()->setLines({"one", "two", gbk("三")});
        // Index 2 selects the third item; an index past the end, such as 7, leaves no selection,
        // which reads as -1.
        objectmodel::setProperty(combo, "ItemIndex", Variant(2));
        QCOMPARE(combo.text(), gbk("三"));
        objectmodel::setProperty(combo, "ItemIndex", Variant(7));
        QCOMPARE(combo.itemIndex(), -1);
        // In the csDropDownList style, setting the text picks the item with that text, here "two"
        // at index 1.
        objectmodel::setProperty(combo, "Style", Variant("csDropDownList"));
        combo.setText("two");
        QCOMPARE(combo.itemIndex(), 1);

        Memo memo;
        memo.lines()->setLines({"a", "b"});
        auto* editor = static_cast<QPlainTextEdit*>(memo.widget());
        QCOMPARE(editor->toPlainText(), QString("a\nb"));
        // Edits made in the widget flow back into Lines, one entry per line.
        editor->setPlainText(QString("x\ny\nz"));
        QCOMPARE(memo.lines()->lines(), (std::vector<std::string>{"x", "y", "z"}));

        CheckBox box;
        int clicks = 0;
        box.onClick = MethodValue{[&](Object*, EventArgs&) { ++clicks; }};
        // Checking the box by property fires OnClick once.
        objectmodel::setProperty(box, "Checked", Variant(true));
        QVERIFY(box.checked());
        QCOMPARE(clicks, 1);
    }

    void formTextRoundTripsThroughRealControls()
    {
        std::unique_ptr<Form> form = readMainForm();
        // Writing, reading and writing again gives the same text, with handler names, the face
        // name in UTF-8, the set value and the parent links kept.
        std::string written = writeForm(*form);
        Form again;
        readForm(written, again, [this](std::string_view name) { return handler(name); });
        QCOMPARE(writeForm(again), written);
        QVERIFY(written.find("OnKeyDown = EditKeyDown") != std::string::npos);
        QVERIFY(written.find("Font.Name = '宋体'") != std::string::npos);
        QVERIFY(written.find("BorderIcons = [biSystemMenu]") != std::string::npos);
        QCOMPARE(again.findComponent("Edit1")->parentComponent(), again.findComponent("GroupBox1"));
    }

    void qtMessageBoxesMapFlagsAndButtons()
    {
        // Qt mode shows real message boxes, which the queued timer finds as the active modal
        // widget.
        setDialogMode(DialogMode::Qt);
        struct Case { int flags; QMessageBox::Icon icon; int buttons; QMessageBox::StandardButton press; int expected; };
        // Each case maps flags to an icon and a button count, and a pressed button to an answer;
        // closing an MB_OK box answers IDOK.
        const Case cases[] = {
            {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, QMessageBox::Question, 3, QMessageBox::Cancel, IDCANCEL},
            {MB_ABORTRETRYIGNORE | MB_ICONERROR, QMessageBox::Critical, 3, QMessageBox::Retry, IDRETRY},
            {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Warning, 2, QMessageBox::Ok, IDOK},
            {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, 1, QMessageBox::NoButton, IDOK},  // closed
        };
        for (const Case& c : cases) {
            QString title, text;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            int buttons = 0;
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
            // Queued before messageBox blocks; it reads the box and then presses or closes it,
            // which ends the loop.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                buttons = int(box->buttons().size());
                defaultButton = box->standardButton(box->defaultButton());
                if (c.press == QMessageBox::NoButton)
                    box->close();
                else
                    box->button(c.press)->click();
            });
            int answer = messageBox(gbk("所选打印机错误"), gbk("错误"), c.flags);
            QCOMPARE(answer, c.expected);
            QCOMPARE(title, QString("错误"));
            QCOMPARE(text, QString("所选打印机错误"));
            QCOMPARE(icon, c.icon);
            QCOMPARE(buttons, c.buttons);
            // MB_DEFBUTTON2 makes the second button, No, the default.
            if (c.flags & MB_DEFBUTTON2)
                QCOMPARE(defaultButton, QMessageBox::No);
        }
    }

    void qtInputBoxesAnswerTheTextOrTheDefault()
    {
        setDialogMode(DialogMode::Qt);
        QString prompt, shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            prompt = dialog->labelText();
            shown = dialog->textValue();
            dialog->setTextValue("电话");
            dialog->accept();
        });
        // The dialog shows the default 123; the accepted text comes back as GBK.
        QCOMPARE(inputBox("", gbk("请写电话"), "123"), gbk("电话"));
        QCOMPARE(prompt, QString("请写电话"));
        QCOMPARE(shown, QString("123"));

        // A rejected inputQuery answers false and leaves value as it was.
        QTimer::singleShot(0, [] { qobject_cast<QInputDialog*>(QApplication::activeModalWidget())->reject(); });
        std::string value = "kept";
        QVERIFY(!inputQuery("c", "p", value));
        QCOMPARE(value, std::string("kept"));
    }

    // ParentFont, ParentColor and ParentShowHint take the parent's value and
    // follow its changes, down through nested controls, until the control is
    // given its own.
    void parentFontColourAndHintsFollowTheParent()
    {
        Form form;
        auto* group = new GroupBox(&form);
        group->setParent(&form);
        auto* edit = new Edit(&form);
        edit->setParent(group);
        // The group inherits both font and colour; the edit inherits only the font, so it keeps
        // clWindow.
        group->setParentFont(true);
        group->setParentColor(true);
        edit->setParentFont(true);
        edit->setHint("hint");

        // The lambda builds a default font with only its height changed and is called at once.
        form.font()->setFont([] { Font f; f.setHeight(-20); return f; }());
        form.setColor(0x00FF00);
        QCOMPARE(group->font()->font().height(), -20);
        QCOMPARE(edit->font()->font().height(), -20);
        // Height -20 reaches the nested edit's widget as a 20-pixel font.
        QCOMPARE(edit->widget()->font().pixelSize(), 20);
        QCOMPARE(group->color(), Color(0x00FF00));
        // Colours hold red in the low byte, so 0x00FF00 is green and 0x0000FF is red.
        QCOMPARE(group->widget()->palette().color(QPalette::Window), QColor(0, 255, 0));
        QCOMPARE(edit->color(), Color(clWindow));  // its own colour: ParentColor is off

        // A font of its own ends the inheritance; the parent's next change passes it by.
        Font own = edit->font()->font();
        own.setHeight(-9);
        edit->font()->setFont(own);
        // Assigning a font of its own clears ParentFont, so the form's later change to -30 passes
        // the edit by.
        QVERIFY(!edit->parentFont());
        form.font()->setFont([] { Font f; f.setHeight(-30); return f; }());
        QCOMPARE(group->font()->font().height(), -30);
        QCOMPARE(edit->font()->font().height(), -9);
        group->setColor(0x0000FF);
        // Setting a colour clears ParentColor in the same way.
        QVERIFY(!group->parentColor());
        form.setColor(0xFF0000);
        QCOMPARE(group->color(), Color(0x0000FF));

        // Hints: the tooltip shows while ShowHint holds, which ParentShowHint takes from above.
        QCOMPARE(edit->widget()->toolTip(), QString("hint"));
        // With ParentShowHint, the group's ShowHint false hides the edit's tooltip while its Hint
        // text stays.
        edit->setParentShowHint(true);
        group->setShowHint(false);
        QVERIFY(!edit->showHint());
        QCOMPARE(edit->widget()->toolTip(), QString());
        QCOMPARE(edit->hint(), std::string("hint"));
        group->setShowHint(true);
        QCOMPARE(edit->widget()->toolTip(), QString("hint"));

        // Moving to another parent takes that parent's colour.
        auto* other = new GroupBox(&form);
        other->setParent(&form);
        other->setColor(0x123456);
        // Reparenting a control with ParentColor set takes the new parent's colour at once.
        group->setParentColor(true);
        group->setParent(other);
        QCOMPARE(group->color(), Color(0x123456));

        // Stored windows carry the flags.
        Form stored;
        // The resolver answers no handler for any name; this form text names none.
        readForm("object F: TForm\n  object E: TEdit\n    ParentFont = True\n    ShowHint = False\n  end\nend\n",
                 stored, [](std::string_view) { return std::nullopt; });
        auto* e = find<Edit>(stored, "E");
        QVERIFY(e->parentFont());
        QVERIFY(!e->showHint());
    }

    // With KeyPreview the form's OnKeyDown sees each key once, before the
    // focused control; clearing Key there keeps it from the control.
    void keyPreviewGivesTheFormKeysFirst()
    {
        std::unique_ptr<Form> form = readMainForm();
        std::vector<int> formKeys;
        form->onKeyDown = MethodValue{[&](Object*, EventArgs& args) {
            formKeys.push_back(args.at(0).toInteger());
            if (args[0].toInteger() == 'Q')
                args[0] = Variant(0);
        }};
        form->show();
        auto* edit2 = find<Edit>(*form, "Edit2");
        edit2->setFocus();
        QTest::keyClicks(edit2->widget(), "ab");
        // Without KeyPreview the form's OnKeyDown is not called at all.
        QCOMPARE(formKeys, std::vector<int>{});  // the edit took them: no preview asked for

        form->setKeyPreview(true);
        QTest::keyClicks(edit2->widget(), "cQd");
        QTest::keyClick(edit2->widget(), Qt::Key_F5);  // the edit ignores it: it travels up to the form
        // F5 arrives as VK_F1 + 4. Q reaches the form, is set to 0 there, and never reaches the
        // edit's handler or its text.
        QCOMPARE(formKeys, (std::vector<int>{'C', 'Q', 'D', VK_F1 + 4}));
        QCOMPARE(keys, (std::vector<int>{'A', 'B', 'C', 'D', VK_F1 + 4}));  // the edit's own handler
        QCOMPARE(edit2->text(), std::string("abcd"));
        form->hide();
    }

    // ScaleBy scales the control's size, its children's places and sizes and
    // the fonts; inheriting fonts follow the scaled parent.
    void scaleByScalesChildrenAndFonts()
    {
        Form form;
        auto* group = new GroupBox(&form);
        group->setParent(&form);
        group->setBounds(10, 20, 100, 60);
        auto* edit = new Edit(&form);
        edit->setParent(group);
        edit->setBounds(4, 6, 40, 20);
        group->font()->setFont([] { Font f; f.setHeight(-10); return f; }());
        edit->setParentFont(true);

        // Scaling by 3/2 keeps the group's own position: 100 by 60 becomes 150 by 90, the edit's
        // 4,6,40,20 becomes 6,9,60,30 and the font -10 becomes -15.
        group->scaleBy(3, 2);
        QCOMPARE(group->widget()->geometry(), QRect(10, 20, 150, 90));
        QCOMPARE(edit->widget()->geometry(), QRect(6, 9, 60, 30));
        QCOMPARE(group->font()->font().height(), -15);
        QCOMPARE(edit->font()->font().height(), -15);
        // A font changed by scaling still counts as inherited.
        QVERIFY(edit->parentFont());
        // A zero divisor is refused with ComponentError.
        QVERIFY_THROWS_EXCEPTION(ComponentError, group->scaleBy(1, 0));
    }

    // The picture of a window is what it shows: its colour, its controls.
    void grabImageShowsTheWindow()
    {
        Form form;
        form.setColor(0x0000FF);
        form.setBounds(0, 0, 200, 120);
        // The image is measured in device pixels, so its size is the widget size times the device
        // pixel ratio.
        const QImage image = form.grabImage();
        QCOMPARE(image.size(), form.widget()->size() * form.widget()->devicePixelRatioF());
        QCOMPARE(QColor(image.pixel(5, 5)), QColor(255, 0, 0));
        // controlOfWidget maps a widget back to its control and gives null for null.
        QCOMPARE(controlOfWidget(form.widget()), &form);
        auto* edit = new Edit(&form);
        edit->setParent(&form);
        QCOMPARE(controlOfWidget(edit->widget()), edit);
        QCOMPARE(controlOfWidget(nullptr), nullptr);
    }

    // Aligned controls share their parent's client area side by side; the
    // layout follows the parent's size, a hidden control and a new alignment.
    void alignedControlsShareTheClientArea()
    {
        struct Child {
            int align;
            QRect bounds;  // as set before aligning
        };
        struct Case {
            const char* name;
            std::vector<Child> children;
            std::vector<QRect> expected;  // 200 x 100 client area
        };
        // With 200 by 100 of client area: a top control keeps its height at full width; left and
        // right controls share what the bottom one leaves (100 - 30 = 70 high); the right one, 25
        // wide, starts at 175.
        const Case cases[] = {
            {"top and client", {{alTop, {5, 5, 50, 20}}, {alClient, {0, 0, 10, 10}}},
             {{0, 0, 200, 20}, {0, 20, 200, 80}}},
            {"bottom, left, right", {{alBottom, {0, 0, 10, 30}}, {alLeft, {0, 0, 40, 10}}, {alRight, {0, 0, 25, 10}}},
             {{0, 70, 200, 30}, {0, 0, 40, 70}, {175, 0, 25, 70}}},
            // The one aligned last goes first among those at the same place.
            {"a second top", {{alTop, {0, 50, 10, 10}}, {alTop, {0, 0, 10, 15}}},
             {{0, 15, 200, 10}, {0, 0, 200, 15}}},
            {"unaligned stays", {{alNone, {7, 8, 9, 10}}, {alClient, {0, 0, 1, 1}}},
             {{7, 8, 9, 10}, {0, 0, 200, 100}}},
        };
        for (const Case& c : cases) {
            Form form;
            form.setClientWidth(200);
            form.setClientHeight(100);
            std::vector<Control*> controls;
            for (const Child& child : c.children) {
                auto* panel = new GroupBox(&form);
                panel->setParent(&form);
                panel->setBounds(child.bounds.x(), child.bounds.y(), child.bounds.width(), child.bounds.height());
                panel->setAlign(child.align);
                controls.push_back(panel);
            }
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const Control& control = *controls[i];
                // The stored bounds and the widget geometry must both match.
                QVERIFY2(QRect(control.left(), control.top(), control.width(), control.height()) == c.expected[i], c.name);
                QVERIFY2(control.widget()->geometry() == c.expected[i], c.name);
            }
        }

        Form form;
        form.setClientWidth(200);
        form.setClientHeight(100);
        auto* top = new GroupBox(&form);
        top->setParent(&form);
        top->setHeight(30);
        top->setAlign(alTop);
        auto* rest = new GroupBox(&form);
        rest->setParent(&form);
        rest->setAlign(alClient);
        // Growing the client area to 150 re-runs alignment: the client control goes from 70 to 120
        // high below the 30-high top control.
        form.setClientHeight(150);  // resized: the client control grows
        QCOMPARE(rest->widget()->geometry(), QRect(0, 30, 200, 120));
        // A hidden control takes no space, so the client control fills everything.
        top->setVisible(false);  // hidden: the rest takes its place
        QCOMPARE(rest->widget()->geometry(), QRect(0, 0, 200, 150));
        top->setVisible(true);
        // A sizeable window lets the user's resize below re-run alignment.
        form.setBorderStyle(BorderStyle::Sizeable);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
        form.widget()->resize(300, 150);  // the user resizing the window
        QCOMPARE(top->widget()->geometry(), QRect(0, 0, 300, 30));
        QCOMPARE(rest->widget()->geometry(), QRect(0, 30, 300, 120));
        // While disabled only noted, then done once.
        form.disableAlign();
        form.disableAlign();
        top->setHeight(50);
        QCOMPARE(rest->top(), 30);
        QVERIFY(form.controlState() & csAlignmentNeeded);
        form.enableAlign();
        QCOMPARE(rest->top(), 30);
        form.enableAlign();
        QCOMPARE(rest->top(), 50);
        QVERIFY(!(form.controlState() & csAlignmentNeeded));
        // A value outside the named alignments is refused with ComponentError.
        QVERIFY_THROWS_EXCEPTION(ComponentError, rest->setAlign(6));

        // Form text names the alignment.
        Form read;
        // Align is read and written by its name, and the group fills the 120 by 60 client area.
        readForm("object F: TForm\n  ClientWidth = 120\n  ClientHeight = 60\n  object G: TGroupBox\n"
                 "    Align = alClient\n  end\nend\n",
                 read, [](std::string_view) { return std::nullopt; });
        auto* group = dynamic_cast<GroupBox*>(read.findComponent("G"));
        QVERIFY(group);
        QCOMPARE(group->align(), int(alClient));
        QCOMPARE(group->widget()->geometry(), QRect(0, 0, 120, 60));
        QVERIFY(writeForm(read).find("Align = alClient") != std::string::npos);
    }

    // ControlState holds the left button while it is down on the control;
    // ControlStyle starts as the class's and csOpaque fills the background.
    void controlStateAndStyle()
    {
        Form form;
        auto* edit = new Edit(&form);
        edit->setParent(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
        // The state starts empty. Pressing the left button sets csLButtonDown and releasing it
        // clears that bit.
        QCOMPARE(edit->controlState(), 0u);
        QTest::mousePress(edit->widget(), Qt::LeftButton);
        QCOMPARE(edit->controlState() & csLButtonDown, csLButtonDown);
        QTest::mouseRelease(edit->widget(), Qt::LeftButton);
        QCOMPARE(edit->controlState() & csLButtonDown, 0u);
        // A value set by script is kept exactly as given.
        edit->setControlState(1u << 1);  // csClicked is the script's to keep
        QCOMPARE(edit->controlState(), 1u << 1);

        // Each class starts with its own style: the form accepts controls and the edit does not.
        QVERIFY(form.controlStyle() & csAcceptsControls);
        QVERIFY(!(edit->controlStyle() & csAcceptsControls));
        QVERIFY(edit->controlStyle() & csClickEvents);
        auto* label = new Label(&form);
        label->setParent(&form);
        QVERIFY(!label->widget()->autoFillBackground());
        // Adding csOpaque turns on background filling for the label's widget.
        label->setControlStyle(label->controlStyle() | csOpaque);
        QVERIFY(label->widget()->autoFillBackground());
    }

    // DesktopFont: the control shows the desktop font and follows it until it
    // is given a font of its own; its ParentFont children follow too.
    void desktopFontIsFollowed()
    {
        Form form;
        auto* edit = new Edit(&form);
        edit->setParent(&form);
        edit->setParentFont(true);
        // With DesktopFont the form takes the desktop font, and its ParentFont edit follows each
        // later change to that font.
        form.setDesktopFont(true);
        QCOMPARE(form.font()->font().name(), desktopFont().font().name());
        Font bigger = desktopFont().font();
        bigger.setSize(19);
        desktopFont().setFont(bigger);
        QCOMPARE(form.font()->font().size(), 19);
        QCOMPARE(edit->font()->font().size(), 19);
        QVERIFY(form.desktopFont());
        Font own = form.font()->font();
        own.setSize(8);
        // Giving the form its own font clears DesktopFont, so the later change to 23 is ignored.
        form.font()->setFont(own);  // a font of its own
        QVERIFY(!form.desktopFont());
        bigger.setSize(23);
        desktopFont().setFont(bigger);
        QCOMPARE(form.font()->font().size(), 8);
    }

    // The hint shows after HintPause for HintHidePause, not after Qt's own delay.
    void hintsFollowTheirPauses()
    {
        Form form;
        auto* edit = new Edit(&form);
        edit->setParent(&form);
        edit->setHint("tip");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
        // The pauses are settings for the whole program, so they are saved here and restored at
        // the end.
        const int savedPause = hintPause(), savedHide = hintHidePause();
        setHintPause(50);
        setHintHidePause(400);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(edit->widget()->mapToGlobal(QPoint(2, 2))));
        QApplication::sendEvent(edit->widget(), &enter);
        // The tooltip is not shown synchronously on enter; it should appear within 300 ms after a
        // 50 ms pause and disappear after the 400 ms hide pause.
        QVERIFY(!QToolTip::isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 300);
        QCOMPARE(QToolTip::text(), QString("tip"));
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 1500);
        // A longer pause than Qt's own delay (700 ms): the hint comes once it
        // has passed, and not before.
        setHintPause(1500);
        QElapsedTimer waited;
        waited.start();
        QApplication::sendEvent(edit->widget(), &enter);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
        // A pause of 1500 ms must be waited out; the check allows 100 ms of slack.
        QVERIFY2(waited.elapsed() >= 1400, "the hint waited for its pause");
        // Leaving the edit ends the hover before the settings are restored.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(edit->widget(), &leave);
        setHintPause(savedPause);
        setHintHidePause(savedHide);
    }

    // A control with DragMode dmAutomatic drags onto one that accepts it: the
    // target is asked while the mouse moves, gets the drop, the source hears
    // where it ended; Escape cancels, a control without OnDragOver takes nothing.
    void controlsDragOntoEachOther()
    {
        Form form;
        form.setClientWidth(300);
        form.setClientHeight(100);
        auto* source = new Edit(&form);
        source->setParent(&form);
        source->setName("Source");
        source->setBounds(10, 10, 80, 21);
        source->setDragMode(1);
        auto* target = new Edit(&form);
        target->setParent(&form);
        target->setBounds(150, 10, 80, 21);
        auto* refuser = new Edit(&form);
        refuser->setParent(&form);
        refuser->setBounds(150, 60, 80, 21);
        std::vector<int> states;
        std::string dropped;
        // endedOn starts at the form, so a null afterwards shows that OnEndDrag ran with no
        // target.
        Object* endedOn = &form;
        // Argument 1 is x, 3 is the drag state and 4 is acceptance: the target, 80 wide, accepts
        // only when x is below 40.
        target->onDragOver.code = [&](Object*, EventArgs& args) {
            states.push_back(args[3].toInteger());
            args[4] = Variant(args[1].toInteger() < 40);  // only its left half takes it
        };
        target->onDragDrop.code = [&](Object*, EventArgs& args) {
            dropped = dynamic_cast<Control*>(eventObjectOf(args[0]))->name() + " at " + std::to_string(args[1].toInteger()) +
                      "," + std::to_string(args[2].toInteger());
        };
        source->onEndDrag.code = [&](Object*, EventArgs& args) { endedOn = eventObjectOf(args[0]); };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
        auto dragTo = [&](Control* over, QPoint at, bool escape = false) {
            states.clear();
            dropped.clear();
            endedOn = &form;
            // The press alone starts no drag. Two moves, the first 3 pixels short of the point,
            // give the target an enter state and then a move state.
            QTest::mousePress(source->widget(), Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY(!source->dragging());  // not before the mouse moved
            const QPoint global = over->widget()->mapToGlobal(at);
            QTest::mouseMove(source->widget(), source->widget()->mapFromGlobal(global) - QPoint(3, 0));
            QTest::mouseMove(source->widget(), source->widget()->mapFromGlobal(global));
            QVERIFY(source->dragging());
            if (escape)
                QTest::keyClick(source->widget(), Qt::Key_Escape);
            QTest::mouseRelease(source->widget(), Qt::LeftButton, {}, source->widget()->mapFromGlobal(global));
            QVERIFY(!source->dragging());
        };
        dragTo(target, {20, 5});
        // States 0 then 2 come from the two moves; the drop gets the source and the point in the
        // target's own coordinates.
        QCOMPARE(states, (std::vector<int>{0, 2}));  // dsDragEnter, dsDragMove
        QCOMPARE(dropped, std::string("Source at 20,5"));
        QCOMPARE(endedOn, target);
        // At x 60 the target refuses, so nothing is dropped and the drag ends on no control.
        dragTo(target, {60, 5});  // refused there
        QCOMPARE(dropped, std::string());
        QCOMPARE(endedOn, nullptr);
        // The refuser has no OnDragOver, so it takes nothing.
        dragTo(refuser, {5, 5});
        QCOMPARE(endedOn, nullptr);
        // Escape while dragging cancels, and the release then drops nothing.
        dragTo(target, {20, 5}, true);  // cancelled
        QCOMPARE(dropped, std::string());
        QCOMPARE(endedOn, nullptr);
        // No drag cursor is left over once the drags are done.
        QVERIFY(!QApplication::overrideCursor());
    }

    void deletingAParentKeepsChildControlsSafe()
    {
        Form form;
        auto* group = new GroupBox(&form);
        group->setParent(&form);
        auto* edit = new Edit(&form);
        edit->setParent(group);
        // The edit is owned by the form, so it outlives the group, but it loses its parent and its
        // widget.
        delete group;  // takes the edit's widget along
        QCOMPARE(edit->parent(), nullptr);
        QVERIFY(edit->widget() == nullptr);
        // With no widget, the edit ignores the new text and reports an empty string.
        edit->setText("ignored");
        QCOMPARE(edit->text(), std::string());
        // No component of this form answers to Edit1, so the path yields nothing instead of
        // failing.
        QVERIFY(!getPropertyPath(form, "Edit1.Text"));
    }
};

// Creates the application and runs every private slot in order; because the class is declared in
// this file, its generated moc code is included at the end.
QTEST_MAIN(ControlsTest)
#include "gui_controls.moc"
