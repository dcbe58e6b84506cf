// TForm2: reads the about box from its stored form data, shows the emblem
// and the program's version, and closes on Escape (it has no button).
#include "aboutform.h"

#include "artwork.h"
#include "formdata.h"

#include "platform/gbk.h"
#include "platform/version.h"

#include <QKeyEvent>

using platform::ClassInfo;

const ClassInfo& TForm2::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<TForm2>("TForm2", &Form::staticClassInfo()).noFactory();
    return info;
}

TForm2::TForm2(platform::Component* owner) : Form(owner)
{
    platform::registerHostControls();
    platform::readForm(EmbeddedFormText("form2.dfm"), *this);
    Image1 = RequireComponent<platform::Image>(*this, "Image1");
    GroupBox1 = RequireComponent<platform::GroupBox>(*this, "GroupBox1");
    Label1 = RequireComponent<platform::Label>(*this, "Label1");
    Label2 = RequireComponent<platform::Label>(*this, "Label2");
    Label3 = RequireComponent<platform::Label>(*this, "Label3");
    Label4 = RequireComponent<platform::Label>(*this, "Label4");
    Label4->setCaption(platform::utf8ToGbk("版本 ") + platform::kVersion);

    platform::Picture emblem;
    emblem.setData(EmblemJpeg());
    Image1->setPicture(&emblem);
}

bool TForm2::widgetEvent(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return Form::widgetEvent(event);
}
