// Tool input: telling prepared-report files from templates, and preparing a
// template with its errors printed.
#include "report_input.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "platform/stream.h"

#include <cstdio>

bool IsPreparedFile(const std::string& path)
{
    platform::FileStream file(platform::utf8ToGbk(path), platform::FileStream::Mode::Read);
    static const std::string magic = "Tabellomatics Prepared Report File";
    std::string head(2 + magic.size(), '\0');
    if (file.size() < static_cast<std::int64_t>(head.size()))
        return false;
    file.readExact(head.data(), head.size());
    return head.compare(2, magic.size(), magic) == 0;
}

bool PrepareTemplateFile(TKSReport& report, const std::string& path, const char* command,
                         const std::vector<DataOption>& data)
{
    platform::FileStream file(platform::utf8ToGbk(path), platform::FileStream::Mode::Read);
    report.ShowProgress = false;
    report.LoadFromStream(file);
    if (!report.ErrorFlag && report.owner()) {
        BindDataSources(*report.owner(), data);
        const std::vector<std::string> missing = MissingDataSources(report, *report.owner());
        for (const std::string& name : missing)
            std::fprintf(stderr, "tabellomatics %s: the template reads the dataset %s; give it with --data NAME=FILE\n",
                         command, name.c_str());
        if (!missing.empty())
            return false;
    }
    if (report.ErrorFlag || !report.PrepareReport()) {
        std::fprintf(stderr, "tabellomatics %s: %s\n", command, platform::gbkToUtf8(report.ErrorText).c_str());
        return false;
    }
    return true;
}
