// The designer window driven offscreen for the tests: a shown window on a
// document, and answers for its file dialogs and message boxes.
#pragma once

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "designer/designerwindow.h"
#include "designer/inspector.h"
#include "designer/install.h"
#include "designer/memoeditor.h"
#include "designer/scripteditor.h"
#include "objects/band.h"
#include "objects/calcmemo.h"
#include "objects/memo.h"
#include "objects/picture.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "preview/report_windows_impl.h"
#include "support/document_readers.h"
#include "support/printsystem_fixed.h"
#include "support/process_run.h"
#include "support/test_settings.h"
#include "widgets/filedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <vector>

namespace designer_tests {

using namespace designer;

inline std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

inline std::string fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// A private folder for a test's files, their names also as the engine takes them.
struct TestFolder {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    std::string enginePath(const QString& name) const { return platform::utf8ToGbk(path(name).toStdString()); }
};

// How every designer window test starts: settings of its own, the engine,
// and the designer's hook; with the report windows too, when the test
// previews (over a print system without queues, kept as long as the result).
inline void startDesigner()
{
    isolateSettings();
    InitTabellomatics();
    InstallReportDesigner();
}

inline std::unique_ptr<print::ScopedFixedPrintSystem> startDesignerWithPreviews()
{
    isolateSettings();
    auto printers = std::make_unique<print::ScopedFixedPrintSystem>(std::vector<print::FixedPrintSystem::Queue>{}, "");
    InitTabellomatics();
    InstallReportWindows();
    InstallReportDesigner();
    return printers;
}

inline void writeFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

// Types text as key presses, one a character (QTest::keyClicks takes Latin-1 only).
inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        if (ch == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else if (ch.unicode() < 128)
            QTest::keyClick(widget, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Answers every file dialog with the next path of the list.
struct FileAnswers {
    std::vector<std::string> paths;
    FileAnswers() { SetFileDialogHook([this](TKSFileDialog& dialog) { return answer(dialog); }); }
    ~FileAnswers() { SetFileDialogHook({}); }
    bool answer(TKSFileDialog& dialog)
    {
        if (paths.empty())
            return false;
        dialog.FileName = paths.front();
        paths.erase(paths.begin());
        return true;
    }
};

// Message and input boxes answered in turn (input boxes take the text).
struct BoxAnswers {
    std::vector<platform::DialogRequest> shown;
    std::vector<platform::DialogAnswer> answers;
    platform::ScopedDialogHook hook{[this](const platform::DialogRequest& request) {
        shown.push_back(request);
        if (answers.empty())
            return platform::DialogAnswer{platform::IDNO, {}};
        platform::DialogAnswer next = answers.front();
        answers.erase(answers.begin());
        return next;
    }};
};

// The designer window on a document, shown and active.
struct Shown {
    QPointer<DesignerWindow> window;

    explicit Shown(std::unique_ptr<DesignDocument> document = std::make_unique<DesignDocument>())
    {
        window = new DesignerWindow(std::move(document));
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("the designer window did not come up");
    }
    ~Shown()
    {
        if (!window)
            return;
        // Closing without keeping changes.
        BoxAnswers no;
        window->close();
    }
    DesignDocument& document() { return window->document(); }
    PageCanvas& canvas() { return *window->canvas(); }
    TKSCustomPage& page() { return *document().page(); }

    void key(int qtKey, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(&canvas(), Qt::Key(qtKey), modifiers);
    }
    void shortcut(const QKeySequence& sequence)
    {
        QApplication::setActiveWindow(window);
        QTest::keySequence(&canvas(), sequence);
    }
    void clickBand(int type)
    {
        QListWidget* palette = window->bandPalette();
        QListWidgetItem* item = palette->item(type);
        QTest::mouseClick(palette->viewport(), Qt::LeftButton, {}, palette->visualItemRect(item).center());
    }
    void chooseTool(std::optional<ObjectKind> kind)
    {
        auto* palette = window->findChild<QToolBar*>("objectPalette");
        QTest::mouseClick(palette->widgetForAction(window->objectTool(kind)), Qt::LeftButton);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&canvas(), Qt::LeftButton, modifiers, from);
        QTest::mouseMove(&canvas(), (from + to) / 2);
        QTest::mouseMove(&canvas(), to);
        QTest::mouseRelease(&canvas(), Qt::LeftButton, modifiers, to);
    }
    QPoint at(const TKSView& view, double fx = 0.5, double fy = 0.5)
    {
        const QRectF r = canvas().widgetRect(view);
        return QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy).toPoint();
    }
    // Draws an object of the kind inside the band, from (x, dy) to (x + w, dy + h) pixels.
    TKSView& drawIn(const TKSView& band, ObjectKind kind, int x, int w, int dy = 4, int h = 18)
    {
        chooseTool(kind);
        const QPointF top = canvas().widgetRect(band).topLeft();
        drag((top + QPointF(x, dy)).toPoint(), (top + QPointF(x + w, dy + h)).toPoint());
        return *document().selection().front();
    }
    TKSCustomBandView& band(int type)
    {
        for (TKSView* view : page().Objects())
            if (auto* b = dynamic_cast<TKSCustomBandView*>(view); b && b->BandType == type)
                return *b;
        qFatal("no band of type %d", type);
    }
    // Double-clicks the memo and types its text into the editor.
    void typeMemo(const TKSView& memo, const QString& text)
    {
        QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, at(memo));
        MemoEditor* editor = window->memoEditor();
        QVERIFY(editor);
        QTest::keyClick(editor->textEdit(), Qt::Key_A, Qt::ControlModifier);
        typeText(editor->textEdit(), text);
        QTest::mouseClick(editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    // Drags a dictionary item and lets it go at a point of the page.
    void dragFromDictionary(QTreeWidgetItem* item, QPoint onCanvas)
    {
        QVERIFY(item);
        DictionaryTree* tree = window->dictionary();
        QWidget* viewport = tree->viewport();
        const QPoint start = tree->visualItemRect(item).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(30, 0));
        const QPoint target = viewport->mapFromGlobal(canvas().mapToGlobal(onCanvas));
        QTest::mouseMove(viewport, target);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, target);
    }
    // Clicks a menu of the menu bar and then one of its entries.
    void menu(const char* actionName)
    {
        QAction* wanted = window->action(actionName);
        for (QAction* top : window->menuBar()->actions()) {
            QMenu* menu = top->menu();
            if (!menu || !menu->actions().contains(wanted))
                continue;
            QTest::mouseClick(window->menuBar(), Qt::LeftButton, {}, window->menuBar()->actionGeometry(top).center());
            QTRY_VERIFY(menu->isVisible());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(wanted).center());
            return;
        }
        QFAIL("no menu holds the action");
    }
};

// Types over the whole text of a line edit or spin box and presses Return.
inline void replaceText(QWidget* editor, const QString& text)
{
    QVERIFY(editor);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
    typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// The memo of the sticker sheet named so, and a point where a click reaches it
// (no object above it there).
inline QPoint reachablePoint(Shown& shown, const TKSView& memo)
{
    const auto& objects = shown.page().Objects();
    for (double fy : {0.5, 0.2, 0.8})
        for (double fx : {0.5, 0.1, 0.9}) {
            const QPoint p = shown.at(memo, fx, fy);
            bool covered = false;
            for (auto it = objects.rbegin(); it != objects.rend() && *it != &memo; ++it)
                covered = covered || (!(*it)->IsBand && shown.canvas().widgetRect(**it).adjusted(-1, -1, 1, 1).contains(p));
            if (!covered)
                return p;
        }
    return {};
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        out.push_back(text.substr(at, end - at));
    return out;
}

} // namespace designer_tests
