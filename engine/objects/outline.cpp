// TKSOutlineView: the outline entry's record and its outline-list text.
#include "objects/outline.h"

#include "streams/streamio.h"

TK_DEFINE_PLAIN_CLASS_INFO(TKSOutlineView, "TKSOutlineView", TKSReportView)

TKSOutlineView::TKSOutlineView()
{
    ObjectType = ksgtOutline;
    BaseName = "Outline";
}

// Reads the fields in the order SaveToStream writes them; the leading word is read and discarded.
void TKSOutlineView::LoadFromStream(streams::Stream& s)
{
    (void)readWord(s);
    OutlineCaption = readString(s);
    OutlinePage = readInteger(s);
    OutlineLevel = readInteger(s);
    umTop = readInteger(s);
}

void TKSOutlineView::SaveToStream(streams::Stream& s)
{
    // The leading word is always written as 0, and LoadFromStream skips it.
    writeWord(s, 0);
    writeString(s, OutlineCaption);
    writeInteger(s, OutlinePage);
    writeInteger(s, OutlineLevel);
    writeInteger(s, umTop);
}

void TKSOutlineView::PlaceOnEndPage(streams::Stream& s)
{
    writeByte(s, ObjectType);
    // The class name follows the type byte only when ObjectType is ksgtAddIn; otherwise the body
    // follows the byte directly.
    if (ObjectType == ksgtAddIn)
        writeString(s, className());
    SaveToStream(s);
}

std::string TKSOutlineView::OutlineEntryText() const
{
    // Fields are joined by '\x01', and the top is spTop() rather than umTop; caption "Intro", page
    // 2, top 40 and level 1 give "Intro", "2", "40" and "1" with a separator between each.
    return OutlineCaption + '\x01' + std::to_string(OutlinePage) + '\x01' + std::to_string(spTop()) + '\x01'
         + std::to_string(OutlineLevel);
}
