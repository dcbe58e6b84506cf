// TKSPreviewSearchForm: built in code (it has no stored form); the text box
// takes the focus with its text selected whenever the dialog shows.
#include "preview/searchform.h"

#include "platform/qtext.h"
#include "platform/uitext_ids.h"
#include "widgets/localise.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using objectmodel::ClassInfo;

namespace {

// The button row at top 140 with height 25 ends at 165, inside the 176-high client area.
constexpr int kClientWidth = 330;
constexpr int kClientHeight = 176;

// Every dialog button is 75 by 25 at top 140 and carries the modal result it is given.
hostui::Button* dialogButton(TKSPreviewSearchForm& form, const char* name, int left, const QString& caption,
                               int result)
{
    auto* button = new hostui::Button(&form);
    button->setName(name);
    button->setParent(&form);
    button->setBounds(left, 140, 75, 25);
    button->setCaption(platform::fromQString(caption));
    button->setModalResult(result);
    return button;
}

} // namespace

TK_DEFINE_PLAIN_CLASS_INFO(TKSPreviewSearchForm, "TKSPreviewSearchForm", hostui::Form)

TKSPreviewSearchForm::TKSPreviewSearchForm(objectmodel::Component* owner) : hostui::Form(owner)
{
    hostui::registerHostControls();
    setBorderStyle(hostui::BorderStyle::Dialog);
    // Only the system menu and help icons are shown.
    setBorderIcons(hostui::biSystemMenu | hostui::biHelp);
    setPosition(hostui::FormPosition::ScreenCenter);
    setClientWidth(kClientWidth);
    setClientHeight(kClientHeight);
    // UiText supplies the built-in Chinese text as a fallback for the resource text.
    setCaption(platform::fromQString(UiText(uitext::FindCaption, "查找文本")));
    QWidget* client = widget();

    // The "&F" mnemonic together with setBuddy below sends the focus to the text box.
    Label1 = new QLabel(UiText(uitext::FindTextLabel, "待查文本(&F)"), client);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 10, 313, 16);
    edtSearchTxt = new QLineEdit(client);
    edtSearchTxt->setObjectName("edtSearchTxt");
    edtSearchTxt->setGeometry(8, 28, 313, 22);
    Label1->setBuddy(edtSearchTxt);

    GroupBox1 = new QGroupBox(UiText(uitext::FindOptions, "选项"), client);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 58, 152, 72);
    chkCaseSensitive = new QCheckBox(UiText(uitext::FindCaseSensitive, "大小写敏感"), GroupBox1);
    chkCaseSensitive->setObjectName("chkCaseSensitive");
    chkCaseSensitive->setGeometry(10, 20, 136, 20);
    chkWholewords = new QCheckBox(UiText(uitext::FindWholeWords, "全字匹配"), GroupBox1);
    chkWholewords->setObjectName("chkWholewords");
    chkWholewords->setGeometry(10, 44, 136, 20);

    GroupBox2 = new QGroupBox(UiText(uitext::FindOrigin, "起点"), client);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setGeometry(169, 58, 152, 72);
    rdbFromFirst = new QRadioButton(UiText(uitext::FindFromFirst, "首页"), GroupBox2);
    rdbFromFirst->setObjectName("rdbFromFirst");
    rdbFromFirst->setGeometry(10, 20, 136, 20);
    // "From first page" is the initial choice; the two radio buttons are exclusive because they
    // share GroupBox2 as parent.
    rdbFromFirst->setChecked(true);
    rdbFromCursor = new QRadioButton(UiText(uitext::FindFromCurrent, "当前页"), GroupBox2);
    rdbFromCursor->setObjectName("rdbFromCursor");
    rdbFromCursor->setGeometry(10, 44, 136, 20);

    // Left edges 165 and 246 leave a 6-pixel gap, and Cancel's right edge at 321 lines up with the
    // text box (8 + 313).
    btnOK = dialogButton(*this, "btnOK", 165, UiText(uitext::Confirm, "确认"), hostui::mrOk);
    btnOK->setDefault(true);
    btnCancel = dialogButton(*this, "btnCancel", 246, UiText(uitext::Cancel, "取消"), hostui::mrCancel);
    // OK is marked as the default button and Cancel as the cancel button.
    btnCancel->setCancel(true);

    // Runs on every showing, so the previous search text is selected and typing replaces it.
    onShow.code = [this](objectmodel::Object*, objectmodel::EventArgs&) {
        edtSearchTxt->setFocus();
        edtSearchTxt->selectAll();
    };
    LocaliseFont(*this);
}

std::string TKSPreviewSearchForm::SearchText() const
{
    // Converts the box's text back through fromQString, the inverse of SetSearchText.
    return platform::fromQString(edtSearchTxt->text());
}

void TKSPreviewSearchForm::SetSearchText(const std::string& gbk)
{
    edtSearchTxt->setText(platform::toQString(gbk));
}
