// Template stream -> model: the header, page records, framed object records
// and the dictionary block, each kept as stored.
#include "templatetext/stream_io.h"

#include "templatetext/field_text.h"
#include "templatetext/record.h"
#include "templatetext/templatetext.h"

#include "platform/gbk.h"
#include "streams/streamio.h"

#include <unordered_set>

namespace templatetext {

namespace {

// From this header version on, header field 1 is followed by an Integer holding the header's end
// position. The writer keeps its own copy of this number, and the two must agree or a stream will
// not come back byte for byte.
constexpr int kFirstFramedHeader = 52;

// Line and column are 0 because a fault in a stream has no place in a text. Every stream fault is
// reported with the same prefix.
[[noreturn]] void damaged(const std::string& what)
{
    throw TemplateTextError(0, 0, "damaged report template: " + what);
}

// Reads one template stream in a single pass, filling model_ as it goes. bytes_ is kept beside the
// stream so that parts left undecoded can be cut out by their positions.
class StreamReader {
public:
    explicit StreamReader(std::string_view bytes)
        : bytes_(bytes), s_(streams::MemoryStream::wrap(bytes.data(), bytes.size()))
    {
    }

    // A short or failing read anywhere in the header or records surfaces as a StreamError and is
    // reported with the byte position reached. checkRecords runs only once the whole stream has
    // been read.
    TemplateModel read()
    {
        try {
            readHeader();
            readRecords();
        } catch (const streams::StreamError& error) {
            damaged(std::string(error.what()) + " at byte " + std::to_string(s_.position()));
        }
        checkRecords();
        return std::move(model_);
    }

private:
    void readHeader();
    void readRecords();
    void readPage();
    void readObject(std::uint8_t type);
    bool readDictionary();
    void checkRecords() const;
    // Precondition: from is at most the stream size; the result runs to the end of the input.
    std::string bytesFrom(std::int64_t from) const
    {
        return std::string(bytes_.substr(static_cast<std::size_t>(from)));
    }

    std::string_view bytes_;
    streams::MemoryStream s_;
    TemplateModel model_;
    // The header version decides whether the header is framed and whether a page record stores its
    // class as a byte or as a string.
    int version_ = 0;
    // Counts object records so the stream is held to kMaxTemplateObjects, the same limit the text
    // reader applies.
    int objects_ = 0;
};

// An empty result, whether the schema has no Name field or the name is blank, makes checkRecord
// treat the record as unnamed.
std::string nameOf(const Record& record)
{
    const int index = record.schema->indexOf("Name");
    return index < 0 ? std::string() : record.values[static_cast<std::size_t>(index)].text;
}

// What a text of this template would be refused for is refused here already,
// so that every stream that converts comes back from its text.
void checkRecord(const Record& record, std::unordered_set<std::string>& names, const char* what)
{
    // Names are compared upper-cased, as the text reader's noteName does, so "Memo1" and "MEMO1"
    // collide here just as they would in a text.
    const std::string name = nameOf(record);
    if (!name.empty() && !names.insert(platform::upperCase(name)).second)
        damaged(std::string("duplicate ") + what + " name " + platform::gbkToUtf8(name));
    // Each Picture is checked in the shape the text reader builds it: the kind byte held in
    // number, followed by the data held in text, labelled "Name.Field". It has no text position.
    for (std::size_t i = 0; i < record.values.size(); ++i)
        if (record.schema->fields[i].type == FieldType::Picture)
            checkPicture(platform::gbkToUtf8(name) + "." + record.schema->fields[i].name,
                         std::string(1, char(record.values[i].number)) + record.values[i].text, {});
}

// Page names and object names are checked separately, and object names are shared across all
// pages. Objects kept as raw bodies are skipped because their fields were never decoded.
void StreamReader::checkRecords() const
{
    std::unordered_set<std::string> pageNames, objectNames;
    for (const PageRecord& page : model_.pages) {
        checkRecord(page.fields, pageNames, "page");
        for (const ObjectRecord& object : page.objects)
            if (!object.rawBody)
                checkRecord(object.fields, objectNames, "object");
    }
}

void StreamReader::readHeader()
{
    // The stream must be longer than 9 bytes and start with the template magic string. Otherwise
    // this is not a damaged template but no template at all.
    if (bytes_.size() <= 9 || readString(s_) != templateMagic())
        throw TemplateTextError(0, 0, "not a report template");
    Record& header = model_.header = defaultRecord(headerSchema());
    int version = 0;
    // Field 0 is read alone because its value, left in version, decides how the rest of the header
    // is laid out.
    readFields(s_, header, 0, 1, version);
    version_ = version;
    std::int64_t headerEnd = -1;
    if (version_ >= kFirstFramedHeader) {
        readFields(s_, header, 1, 2, version);
        // The stored end of the header, which may lie beyond the last field this schema knows.
        headerEnd = readInteger(s_);
    }
    readFields(s_, header, 2, header.values.size(), version);
    if (headerEnd >= 0) {
        // headerEnd must lie between the current position and the stream size. For example, if the
        // known fields end at byte 120 and headerEnd is 130, the 10 bytes in between are kept as
        // headerExtra.
        if (headerEnd < s_.position() || headerEnd > s_.size())
            damaged("the header end points outside the stream");
        model_.headerExtra = std::string(bytes_.substr(static_cast<std::size_t>(s_.position()),
                                                       static_cast<std::size_t>(headerEnd - s_.position())));
        s_.seek(headerEnd);
    }
}

void StreamReader::readRecords()
{
    // Every record starts with a type byte. The dictionary record ends the loop, and whatever
    // follows it is kept as the trailer.
    while (s_.position() < s_.size()) {
        const std::int64_t start = s_.position();
        const std::uint8_t type = readByte(s_);
        if (type == kDictionaryRecord) {
            // When the dictionary magic is foreign, the half-filled dictionary is reset and the
            // position goes back to the type byte. The whole block, type byte included, then
            // becomes trailer bytes.
            if (!readDictionary()) {
                model_.dictionary = DictionaryBlock{};
                s_.seek(start);
            }
            model_.trailer = bytesFrom(s_.position());
            return;
        }
        // The dictionary and page types are tested before the add-in bound, so only the remaining
        // types are held to it.
        if (type == kPageRecord)
            readPage();
        else if (type > kAddInType)
            damaged("unknown record type " + std::to_string(type) + " at byte " + std::to_string(start));
        else
            readObject(type);
    }
}

void StreamReader::readPage()
{
    // The writer puts all pages before all objects, so a page record arriving after any object
    // record could not be written back in the same place.
    for (const PageRecord& page : model_.pages)
        if (!page.objects.empty())
            damaged("a page record follows object records");
    PageRecord page;
    // Up to version 50 the page class is a byte: nonzero means a report page and zero a dialog
    // page. The byte is kept in kindByte so the writer stores it again instead of a class name.
    if (version_ <= kLastByteClassVersion) {
        page.kindByte = readByte(s_);
        page.className = page.kindByte != 0 ? "TKSReportPage" : "TKSDialogPage";
    } else {
        page.className = readString(s_);
    }
    const RecordSchema* schema = pageSchema(page.className);
    if (!schema)
        damaged("unknown page class " + page.className);
    page.fields = defaultRecord(*schema);
    readRecord(s_, page.fields, 0);
    model_.pages.push_back(std::move(page));
}

// The frame is the type byte (already read), the class name, an Integer end position, the page
// index byte and then the body. start points back at the type byte for messages.
void StreamReader::readObject(std::uint8_t type)
{
    const std::int64_t start = s_.position() - 1;
    ObjectRecord object;
    object.type = type;
    object.className = readString(s_);
    const std::int64_t end = readInteger(s_);
    const std::size_t pageIndex = readByte(s_);
    const std::int64_t bodyStart = s_.position();
    if (end < bodyStart || end > s_.size())
        damaged("the object record at byte " + std::to_string(start) + " ends outside the stream");
    if (++objects_ > kMaxTemplateObjects)
        damaged("more than " + std::to_string(kMaxTemplateObjects) + " objects");
    if (pageIndex >= model_.pages.size())
        damaged("an object record names page " + std::to_string(pageIndex) + ", which does not exist");
    // The writer emits objects grouped by page index. An object for page i arriving after page i+1
    // already has objects would therefore be moved on writing.
    for (std::size_t later = pageIndex + 1; later < model_.pages.size(); ++later)
        if (!model_.pages[later].objects.empty())
            damaged("object records are not in page order");

    // The record is marked raw first. It stays raw unless a schema exists and decoding consumes
    // the frame exactly, so a read failure inside the body or leftover bytes both fall back to
    // raw.
    const RecordSchema* schema = objectSchema(type, object.className);
    object.rawBody = true;
    if (schema) {
        // Reads end at the record's end; the body must fill the frame exactly,
        // or the text could not give back the same bytes.
        streams::MemoryStream body = streams::MemoryStream::wrap(bytes_.data(), static_cast<std::size_t>(end));
        body.seek(bodyStart);
        try {
            object.fields = defaultRecord(*schema);
            readRecord(body, object.fields, 0);
            object.rawBody = body.position() != end;
        } catch (const streams::StreamError&) {
        }
    }
    // Raw objects keep no decoded fields, only the body bytes between the page index and the frame
    // end, verbatim.
    if (object.rawBody) {
        object.fields = Record{};
        object.body = std::string(bytes_.substr(static_cast<std::size_t>(bodyStart),
                                                static_cast<std::size_t>(end - bodyStart)));
    }
    // Reading continues at the frame end whether the body was decoded or not.
    s_.seek(end);
    model_.pages[pageIndex].objects.push_back(std::move(object));
}

// False for a block of a foreign magic: what follows it is kept as bytes.
bool StreamReader::readDictionary()
{
    // The version is stored in the model before the magic is checked, which is why the caller
    // resets the dictionary on a foreign magic.
    DictionaryBlock& dictionary = model_.dictionary;
    dictionary.version = readWord(s_);
    if (readString(s_) != dictionaryMagic())
        return false;
    // Variables come first, then aliases. Each list is an Integer count followed by entries read
    // against the dictionary version, so entry fields can depend on it.
    for (std::vector<Record>* list : {&dictionary.variables, &dictionary.aliases}) {
        const std::int32_t count = readInteger(s_);
        // A negative count, or one above half the bytes left, is refused before any entry is read.
        // A damaged count therefore cannot drive the loop far beyond the data.
        if (count < 0 || count > s_.remaining() / 2)
            damaged("a dictionary entry count out of range");
        for (std::int32_t i = 0; i < count; ++i) {
            Record entry = defaultRecord(dictionaryEntrySchema());
            readRecord(s_, entry, dictionary.version);
            list->push_back(std::move(entry));
        }
    }
    // present is set only here, so a dictionary that fails the magic check is never written back
    // as a decoded block.
    dictionary.present = true;
    return true;
}

} // namespace

TemplateModel readTemplateStream(std::string_view bytes)
{
    return StreamReader(bytes).read();
}

} // namespace templatetext
