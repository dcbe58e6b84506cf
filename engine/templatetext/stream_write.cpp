// Model -> template stream: the framing the engine writes, with end positions
// patched in behind each framed part.
#include "templatetext/stream_io.h"

#include "templatetext/record.h"

#include "streams/streamio.h"

namespace templatetext {

namespace {

// The header is framed from this version on; this must equal the reader's constant of the same
// name.
constexpr int kFirstFramedHeader = 52;

// Mirrors readHeader: field 0 is written alone, and its version decides whether an end placeholder
// follows field 1.
void writeHeader(streams::Stream& s, const TemplateModel& model)
{
    writeString(s, templateMagic());
    int version = 0;
    writeFields(s, model.header, 0, 1, version);
    std::int64_t headerEnd = -1;
    if (version >= kFirstFramedHeader) {
        writeFields(s, model.header, 1, 2, version);
        headerEnd = writeEndPositionPlaceholder(s);
    }
    writeFields(s, model.header, 2, model.header.values.size(), version);
    if (headerEnd >= 0) {
        // headerExtra goes in before the patch, so the stored end covers it, exactly as the reader
        // measured it.
        s.write(model.headerExtra.data(), model.headerExtra.size());
        patchEndPosition(s, headerEnd);
    }
}

// The frame has the same order as the reader's: type byte, class name, end placeholder, page index
// byte, body. The end is patched once the body is written.
void writeObject(streams::Stream& s, const ObjectRecord& object, std::size_t pageIndex)
{
    writeByte(s, object.type);
    writeString(s, object.className);
    const std::int64_t end = writeEndPositionPlaceholder(s);
    // The text reader allows at most 256 pages, so the index fits in the byte.
    writeByte(s, static_cast<std::uint8_t>(pageIndex));
    if (object.rawBody)
        s.write(object.body.data(), object.body.size());
    else
        writeRecord(s, object.fields, 0);
    patchEndPosition(s, end);
}

void writeDictionary(streams::Stream& s, const DictionaryBlock& dictionary)
{
    writeByte(s, kDictionaryRecord);
    writeWord(s, dictionary.version);
    writeString(s, dictionaryMagic());
    for (const std::vector<Record>* list : {&dictionary.variables, &dictionary.aliases}) {
        writeInteger(s, static_cast<std::int32_t>(list->size()));
        for (const Record& entry : *list)
            writeRecord(s, entry, dictionary.version);
    }
}

} // namespace

// Output order is header, all page records, objects grouped by page index, the dictionary if
// decoded, then the trailer. A foreign dictionary read earlier is absent here and sits inside the
// trailer with its own type byte.
std::string writeTemplateStream(const TemplateModel& model)
{
    streams::MemoryStream s;
    writeHeader(s, model);
    for (const PageRecord& page : model.pages) {
        writeByte(s, kPageRecord);
        // A kindByte of 0 or more means the byte-class form of versions up to 50; otherwise the
        // class name is written.
        if (page.kindByte >= 0)
            writeByte(s, static_cast<std::uint8_t>(page.kindByte));
        else
            writeString(s, page.className);
        writeRecord(s, page.fields, 0);
    }
    for (std::size_t i = 0; i < model.pages.size(); ++i)
        for (const ObjectRecord& object : model.pages[i].objects)
            writeObject(s, object, i);
    if (model.dictionary.present)
        writeDictionary(s, model.dictionary);
    s.write(model.trailer.data(), model.trailer.size());
    return std::string(s.bytes());
}

} // namespace templatetext
