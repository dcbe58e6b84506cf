/*
 * Binds CSV files as report datasets on a host component and stores the bindings per template in
 * the user settings. bindCsv opens and closes the file first, so a bad file fails before anything
 * on the host changes, and then builds a TKSDBDataset that owns the CSV source. boundData and
 * datasetFields read back from the host's components. rememberBindings turns the list into one
 * string separated by 01 bytes, and rememberedBindings turns it back.
 */
#include "designer/databinding.h"

#include "core/dbdataset.h"
#include "data/csvdataset.h"
#include "platform/settings.h"

#include <QFileInfo>

#include "platform/qtext.h"

namespace designer {

namespace {

// Each template's key is this prefix plus the template's absolute path, so relative and absolute
// spellings of one file share a key.
const char* const kBindingsKey = "Tabellomatics\\Designer\\Data\\";

std::string bindingsKey(const std::string& templatePath)
{
    // One key per template, by its absolute path.
    return kBindingsKey + platform::fromQString(QFileInfo(platform::toQString(templatePath)).absoluteFilePath());
}

} // namespace

bool bindCsv(objectmodel::Component& host, const DataBinding& binding, std::string& error)
{
    auto source = std::make_unique<data::CsvDataSet>();
    source->FileName = binding.file;
    try {
        // A trial open checks the file; an exception leaves the host untouched and returns its
        // message.
        source->open();
        source->close();
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
    // Any component already under this name is deleted first, so binding again replaces the old
    // dataset rather than adding a second.
    delete host.findComponent(binding.name);
    // The dataset owns its source, which carries the same name into messages.
    auto* dataset = new TKSDBDataset(&host);
    dataset->setName(binding.name);
    // Ownership passes from the unique_ptr to the dataset through insertComponent.
    data::CsvDataSet* csv = source.release();
    dataset->insertComponent(csv);
    csv->setName(binding.name);
    dataset->SetDataSet(csv);
    return true;
}

std::vector<DataBinding> boundData(const objectmodel::Component& host)
{
    std::vector<DataBinding> bound;
    // Only datasets whose source is a CSV dataset are listed, each as a name and file pair.
    for (objectmodel::Component* component : host.components())
        if (auto* dataset = dynamic_cast<TKSDBDataset*>(component))
            if (auto* csv = dynamic_cast<data::CsvDataSet*>(dataset->DataSet()))
                bound.push_back({dataset->name(), csv->FileName});
    return bound;
}

std::vector<std::string> datasetFields(const objectmodel::Component& host, const std::string& name)
{
    auto* dataset = dynamic_cast<TKSDBDataset*>(host.findComponent(name));
    if (!dataset)
        return {};
    try {
        return dataset->GetFieldList();
    } catch (const std::exception&) {
        return {};  // a file that went away lists no fields
    }
}

void rememberBindings(const std::string& templatePath, const std::vector<DataBinding>& bindings)
{
    // Name and file in turn, each ended by the byte 01 (no name or path holds it).
    std::string joined;
    // Two bindings, a to x.csv and b to y.csv, give "a\x01x.csv\x01b\x01y.csv\x01".
    for (const DataBinding& binding : bindings)
        joined += binding.name + '\x01' + binding.file + '\x01';
    platform::Settings store = platform::Settings::userStore();
    store.writeString(bindingsKey(templatePath), "Sources", joined);
}

std::vector<DataBinding> rememberedBindings(const std::string& templatePath)
{
    const platform::Settings store = platform::Settings::userStore();
    const std::string joined = store.readString(bindingsKey(templatePath), "Sources");
    std::vector<std::string> parts;
    std::size_t at = 0;
    // Text after the last 01 byte is dropped. A trailing name without a file is dropped too, since
    // a pair is taken only while both parts exist.
    for (std::size_t end; (end = joined.find('\x01', at)) != std::string::npos; at = end + 1)
        parts.push_back(joined.substr(at, end - at));
    std::vector<DataBinding> bindings;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        bindings.push_back({parts[i], parts[i + 1]});
    return bindings;
}

} // namespace designer
