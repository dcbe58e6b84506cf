// TKSPreviewSearchForm: the dialog that asks for the text to find in the
// preview, its two options and where the search starts.
#pragma once

#include "hostui/controls.h"

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class TKSPreviewSearchForm : public hostui::Form {
public:
    TK_CLASS_INFO
    explicit TKSPreviewSearchForm(objectmodel::Component* owner = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* edtSearchTxt = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkCaseSensitive = nullptr;
    QCheckBox* chkWholewords = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* rdbFromFirst = nullptr;
    QRadioButton* rdbFromCursor = nullptr;
    hostui::Button* btnOK = nullptr;
    hostui::Button* btnCancel = nullptr;

    // The text box as GBK, and setting it.
    std::string SearchText() const;
    void SetSearchText(const std::string& gbk);
};
