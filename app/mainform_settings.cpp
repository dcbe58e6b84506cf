// TForm1's remembered state: the texts typed last and the printer the last
// job went to, kept in the settings store between runs; the texts written a
// moment after the typing stops and when the desktop session ends.
#include "mainform.h"

#include "platform/gbk.h"
#include "platform/settings.h"
#include "print/printerlist.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSpinBox>
#include <QTimer>

namespace {

const char* const kKey = "Software\\Marrowind\\Tabellomatics\\Tearvello";
const char* const kTextNames[] = {"Ad", "Address", "Phone", "QR"};

} // namespace

void TForm1::ReadSettings()
{
    const platform::Settings store = platform::Settings::userStore();
    hostui::Edit* const fields[] = {Edit1, Edit2, Edit3, Edit6};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        if (store.valueExists(kKey, kTextNames[i]))
            fields[i]->setText(store.readString(kKey, kTextNames[i]));
    lastPrinter_ = store.readString(kKey, "Printer");
    CopiesBox->setValue(store.readInteger(kKey, "Copies", 1));
    TearLineBox->setChecked(store.readBool(kKey, "TearLine", false));
}

void TForm1::scheduleTextsSave()
{
    textsTimer_->start();
}

// Logging out asks every program to keep its data before the session ends;
// a plain quit of the application writes them too.
void TForm1::writeOnSessionEnd()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QObject::connect(app, &QGuiApplication::commitDataRequest, widget(), [this](QSessionManager&) { WriteSettings(); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, widget(), [this] { WriteSettings(); });
}

void TForm1::WriteSettings()
{
    textsTimer_->stop();
    platform::Settings store = platform::Settings::userStore();
    const StickerTexts typed = TypedTexts();
    store.writeString(kKey, kTextNames[0], typed.ad);
    store.writeString(kKey, kTextNames[1], typed.address);
    store.writeString(kKey, kTextNames[2], typed.phone);
    store.writeString(kKey, kTextNames[3], typed.qr);
    store.writeInteger(kKey, "Copies", CopiesBox->value());
    store.writeBool(kKey, "TearLine", TearLineBox->isChecked());
    if (lastPrinter_.empty())
        store.deleteValue(kKey, "Printer");
    else
        store.writeString(kKey, "Printer", lastPrinter_);
    store.flush();
}

// The printer a job went to is the one the next sheet is prepared for, as
// the template would name it.
void TForm1::rememberPrinter()
{
    if (KSReport1->PrintJobIds.empty())
        return;
    printerNote_.clear();
    const int index = KSReport1->PrinterIndex;
    lastPrinter_ = index == TKSPrinterList::kDefaultEntry  ? std::string()
                   : index == TKSPrinterList::kVirtualEntry ? std::string("Virtual Printer")
                                                            : PrinterList().Name(index);
    WriteSettings();
}

void TForm1::forgetVanishedPrinter()
{
    if (lastPrinter_.empty() || lastPrinter_ == "Virtual Printer" || PrinterList().IndexOf(lastPrinter_) >= 0)
        return;
    printerNote_ = platform::utf8ToGbk("打印机“") + lastPrinter_ + platform::utf8ToGbk("”已不在，改用默认打印机");
    lastPrinter_.clear();
    UpdateLiveSheet();
}

void TForm1::formClose()
{
    WriteSettings();
}
