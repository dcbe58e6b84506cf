// Data bound for the designer's preview: CSV files as report datasets among
// the components of the document's data host (where the report finds its
// datasets by name), remembered per template file in the settings store.
#pragma once

#include <string>
#include <vector>

namespace objectmodel {
class Component;
}

namespace designer {

struct DataBinding {
    std::string name;  // the dataset name bands and memos use (GBK)
    std::string file;  // the CSV file (GBK)
    bool operator==(const DataBinding&) const = default;
};

// Binds a CSV file under that name, in place of one bound before under it.
// False, with the reason in `error`, when the file gives no dataset.
bool bindCsv(objectmodel::Component& host, const DataBinding& binding, std::string& error);
std::vector<DataBinding> boundData(const objectmodel::Component& host);
// The field names of a bound dataset; empty when it cannot be read.
std::vector<std::string> datasetFields(const objectmodel::Component& host, const std::string& name);

void rememberBindings(const std::string& templatePath, const std::vector<DataBinding>& bindings);
std::vector<DataBinding> rememberedBindings(const std::string& templatePath);

} // namespace designer
