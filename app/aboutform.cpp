// TForm2: reads the about box from its stored form data, shows the emblem
// and the program's version, and closes on Escape (it has no button).
#include "aboutform.h"

#include "artwork.h"
#include "formdata.h"

#include "platform/gbk.h"
#include "platform/version.h"

#include <QKeyEvent>

using objectmodel::ClassInfo;

const ClassInfo& TForm2::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<TForm2>("TForm2", &Form::staticClassInfo()).noFactory();
    return info;
}

TForm2::TForm2(objectmodel::Component* owner) : Form(owner)
{
    hostui::registerHostControls();
    // The form data is read before the lookups below, which find the components it creates;
    // RequireComponent throws FormTextError for any that is missing, as it is when the embedded
    // text is empty.
    objectmodel::readForm(EmbeddedFormText("form2.dfm"), *this);
    Image1 = RequireComponent<hostui::Image>(*this, "Image1");
    GroupBox1 = RequireComponent<hostui::GroupBox>(*this, "GroupBox1");
    Label1 = RequireComponent<hostui::Label>(*this, "Label1");
    Label2 = RequireComponent<hostui::Label>(*this, "Label2");
    Label3 = RequireComponent<hostui::Label>(*this, "Label3");
    Label4 = RequireComponent<hostui::Label>(*this, "Label4");
    // The prefix is converted to GBK and the version is appended to it after conversion.
    Label4->setCaption(platform::utf8ToGbk("版本 ") + platform::kVersion);

    objectmodel::Picture emblem;
    // EmblemJpeg paints a 129 by 129 pixel sheet and encodes it as JPEG at quality 90.
    emblem.setData(EmblemJpeg());
    Image1->setPicture(&emblem);
}

bool TForm2::widgetEvent(QEvent* event)
{
    // Only an Escape key press is consumed, returning true; every other event goes on to
    // Form::widgetEvent.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return Form::widgetEvent(event);
}
