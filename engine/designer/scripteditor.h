// The template's script: an editor with line numbers and keyword colouring,
// and "check", which compiles the script through the report's interpreter
// and puts the cursor where the interpreter stopped.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class TKSReport;

namespace designer {

// A plain text editor with a gutter of line numbers.
class CodeEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEdit(QWidget* parent = nullptr);
    int gutterWidth() const;
    void paintGutter(QPaintEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* gutter_;
};

class ScriptEditor : public QWidget {
    Q_OBJECT
public:
    explicit ScriptEditor(QWidget* parent = nullptr);

    void setScript(const std::vector<std::string>& lines);  // GBK
    std::vector<std::string> script() const;
    CodeEdit* editor() const { return edit_; }
    QLabel* statusLabel() const { return status_; }
    // Compiles the text with the report's interpreter; on an error the cursor
    // goes to its position and the status line shows the message. True when
    // it compiles.
    bool check(TKSReport& report);
    // Puts the cursor at the end of a line (0-based) and the focus in the text.
    void placeCursor(int line);

Q_SIGNALS:
    void checkRequested();

private:
    CodeEdit* edit_;
    QLabel* status_;
    std::vector<std::string> given_;
};

} // namespace designer
