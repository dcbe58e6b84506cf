/*
 * A script editor. CodeEdit is a plain text editor with a line-number gutter on its left and
 * keyword, string and comment colouring; ScriptEditor puts it above a status line and a check
 * button. setScript and script carry the script as a list of lines, and script returns the given
 * lines unchanged when the text was not edited. check compiles the script with the report's
 * interpreter, turns an error's byte position into a line and column, moves the cursor there and
 * shows the message.
 */
#include "designer/scripteditor.h"

#include "core/report.h"
#include "designer/texts.h"
#include "platform/qtext.h"
#include "script/error.h"
#include "script/fm.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace designer {

namespace {

// A line-number strip that lives as a child of the editor; both its width and its painting come
// from the editor.
class Gutter : public QWidget {
public:
    explicit Gutter(CodeEdit& edit) : QWidget(&edit), edit_(edit) {}
    QSize sizeHint() const override { return {edit_.gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { edit_.paintGutter(event); }

private:
    CodeEdit& edit_;
};

// Keywords, strings and comments of the script language.
class ScriptHighlighter : public QSyntaxHighlighter {
public:
    explicit ScriptHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
    {
        keyword_.setForeground(QColor(0, 0, 160));
        keyword_.setFontWeight(QFont::Bold);
        text_.setForeground(QColor(160, 0, 0));
        comment_.setForeground(QColor(0, 128, 0));
    }

protected:
    void highlightBlock(const QString& line) override
    {
        static const QRegularExpression keywords(
            "\\b(and|array|begin|case|const|div|do|downto|else|end|except|finally|for|function|if|in|mod|not|of|"
            "or|procedure|program|record|repeat|shl|shr|then|to|try|type|unit|until|uses|var|while|with|xor)\\b",
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression strings("'[^']*'");
        static const QRegularExpression comments("//.*$|\\{[^}]*\\}");
        // The patterns run in this order and a later format overwrites an earlier one, so a
        // keyword inside a string or a comment takes the string or comment colour.
        for (const auto& [pattern, format] : {std::pair{&keywords, &keyword_}, std::pair{&strings, &text_},
                                               std::pair{&comments, &comment_}})
            for (auto it = pattern->globalMatch(line); it.hasNext();) {
                const auto match = it.next();
                setFormat(int(match.capturedStart()), int(match.capturedLength()), *format);
            }
    }

private:
    QTextCharFormat keyword_, text_, comment_;
};

} // namespace

CodeEdit::CodeEdit(QWidget* parent) : QPlainTextEdit(parent), gutter_(new Gutter(*this))
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The TypeWriter hint lets a fixed-pitch family stand in when no font of that name exists.
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    setFont(mono);
    // The gutter widens when the line count gains a digit, for example from 99 to 100 lines, so
    // the viewport margin is recomputed on each change.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(gutterWidth(), 0, 0, 0); });
    // A scroll moves the gutter by the same dy; any other update repaints the matching strip of
    // the gutter.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy)
            gutter_->scroll(0, dy);
        else
            gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    });
    setViewportMargins(gutterWidth(), 0, 0, 0);
    // Parented to the document, which owns it.
    new ScriptHighlighter(document());
}

int CodeEdit::gutterWidth() const
{
    const int digits = QString::number(std::max(1, blockCount())).size();
    // 8 pixels of padding plus one digit width per digit of the line count, so 120 lines needs
    // room for three digits.
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CodeEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The gutter covers the left strip that setViewportMargins keeps free.
    gutter_->setGeometry(QRect(area.left(), area.top(), gutterWidth(), area.height()));
}

void CodeEdit::paintGutter(QPaintEvent* event)
{
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), QColor(236, 236, 236));
    painter.setPen(QColor(120, 120, 120));
    QTextBlock block = firstVisibleBlock();
    // Starts at the top of the first visible block in viewport coordinates and steps down block by
    // block until it passes the exposed area.
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = int(blockBoundingRect(block).height());
        if (block.isVisible())
            painter.drawText(0, top, gutter_->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        top += height;
        block = block.next();
    }
}

ScriptEditor::ScriptEditor(QWidget* parent) : QWidget(parent), edit_(new CodeEdit), status_(new QLabel)
{
    auto* checkButton = new QPushButton(uiText(text::ActCheck, "检查"));
    checkButton->setObjectName("check");
    checkButton->setToolTip(uiText(text::TipCheckScript, "用解释器编译脚本，光标移到出错的位置"));
    connect(checkButton, &QPushButton::clicked, this, &ScriptEditor::checkRequested);
    auto* row = new QHBoxLayout;
    row->addWidget(status_, 1);
    row->addWidget(checkButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addLayout(row);
}

namespace {

QString joined(const std::vector<std::string>& lines)
{
    QStringList text;
    for (const std::string& line : lines)
        text << platform::toQString(line);
    return text.join('\n');
}

} // namespace

void ScriptEditor::setScript(const std::vector<std::string>& lines)
{
    // When the lines are the same and the text is unchanged, the editor is left alone.
    if (lines == given_ && edit_->toPlainText() == joined(lines))
        return;  // keeps the cursor where it is
    given_ = lines;
    edit_->setPlainText(joined(lines));
}

void ScriptEditor::placeCursor(int line)
{
    // line counts from 0; a number past the last line does nothing.
    QTextBlock block = edit_->document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit_->setTextCursor(cursor);
    edit_->setFocus();
}

std::vector<std::string> ScriptEditor::script() const
{
    const QString text = edit_->toPlainText();
    // Lines that show as this text come back as they were given (an empty
    // script and one empty line look the same).
    if (text == joined(given_))
        return given_;
    std::vector<std::string> lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(platform::fromQString(line));
    return lines;
}

bool ScriptEditor::check(TKSReport& report)
{
    const std::vector<std::string> lines = script();
    TKSInterpreterFm& interpreter = report.Interpreter();
    try {
        interpreter.setPas(lines);
        interpreter.Compile();
    } catch (const EKSInterpreterError& error) {
        // The position counts bytes of the source, whose lines end in CR LF.
        std::string source;
        for (const std::string& line : lines)
            source += line + "\r\n";
        // Row and column come from the bytes before the clamped position. With the lines begin and
        // x :=, position 9 leaves begin, CR LF, x and a space: one line feed, so row 1 and column
        // 2. A position on a CR yields a column one past the line's end, which the cursor move
        // below clamps.
        const std::size_t at = std::min(std::size_t(std::max(error.position, 0)), source.size());
        const std::string before = source.substr(0, at);
        const int line = int(std::count(before.begin(), before.end(), '\n'));
        const std::size_t lineStart = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
        // The column counts the characters of the decoded text, not bytes.
        const int column = int(platform::toQString(before.substr(lineStart)).size());
        QTextCursor cursor(edit_->document()->findBlockByNumber(std::min(line, edit_->blockCount() - 1)));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                            std::min(column, cursor.block().length() - 1));
        edit_->setTextCursor(cursor);
        edit_->setFocus();
        // The message without a position is preferred, since the status text already gives the
        // line and column.
        const std::string& message = error.messageWithoutPosition.empty() ? error.message : error.messageWithoutPosition;
        status_->setText(uiText(text::ScriptError, "脚本错误（第 %1 行，第 %2 列）：%3")
                             .arg(line + 1)
                             .arg(column + 1)
                             .arg(platform::toQString(message)));
        return false;
    } catch (const std::exception& error) {
        status_->setText(platform::toQString(error.what()));
        return false;
    }
    status_->setText(uiText(text::ScriptOk, "脚本编译通过。"));
    return true;
}

} // namespace designer
