// Reading back written documents in tests: PDF files through poppler's tools
// (pdfinfo, pdftotext, pdffonts), spreadsheets by unzipping their sheet XML.
#pragma once

#include "support/process_run.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>
#include <string>
#include <vector>

namespace docs {

using testrun::ProcessRun;

inline ProcessRun run(const QString& program, const QStringList& arguments, int timeoutMs = 60000)
{
    testrun::ProcessOptions options;
    options.timeoutMs = timeoutMs;
    return testrun::runProcess(program, arguments, options);
}

// The value of a "Key: value" line of pdfinfo's output ("" when missing).
inline std::string pdfInfo(const QString& path, const std::string& key)
{
    const std::string out = run("pdfinfo", {path}).out;
    const std::size_t at = out.find(key + ":");
    if (at == std::string::npos || (at > 0 && out[at - 1] != '\n'))
        return {};
    const std::size_t start = out.find_first_not_of(' ', at + key.size() + 1);
    return out.substr(start, out.find('\n', start) - start);
}

inline std::string pdfText(const QString& path, int page = 0)
{
    QStringList arguments;
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    arguments << path << "-";
    return run("pdftotext", arguments).out;
}

struct PdfFont {
    std::string name, type;
    bool embedded = false, subset = false, unicode = false;
};

// pdffonts' table: name, type, encoding, emb, sub, uni, object, id.
inline std::vector<PdfFont> pdfFonts(const QString& path)
{
    const QString out = QString::fromStdString(run("pdffonts", {path}).out);
    std::vector<PdfFont> fonts;
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(' ', Qt::SkipEmptyParts);
        if (fields.size() < 7)
            continue;
        const int n = int(fields.size());
        PdfFont font;
        font.name = fields[0].toStdString();
        font.type = fields[1].toStdString();
        font.embedded = fields[n - 5] == "yes";
        font.subset = fields[n - 4] == "yes";
        font.unicode = fields[n - 3] == "yes";
        fonts.push_back(font);
    }
    return fonts;
}

inline std::string unzipped(const QString& archive, const QString& member)
{
    return run("unzip", {"-p", archive, member}).out;
}

// A sheet's cells by reference ("A1"): shared and inline strings resolved,
// numbers as written in the XML; `numeric` names the cells holding numbers.
struct Sheet {
    std::map<std::string, std::string> cells;
    std::map<std::string, bool> numeric;
};

inline std::vector<std::string> sharedStrings(const QString& archive)
{
    std::vector<std::string> strings;
    QXmlStreamReader xml(QString::fromStdString(unzipped(archive, "xl/sharedStrings.xml")));
    std::string current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (inItem && xml.isStartElement() && xml.name() == QLatin1String("t")) {
            current += xml.readElementText().toStdString();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            inItem = false;
            strings.push_back(current);
        }
    }
    return strings;
}

inline Sheet readSheet(const QString& archive, int number = 1)
{
    const std::vector<std::string> strings = sharedStrings(archive);
    Sheet sheet;
    QXmlStreamReader xml(QString::fromStdString(
        unzipped(archive, QStringLiteral("xl/worksheets/sheet%1.xml").arg(number))));
    std::string ref, type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value("r").toString().toStdString();
            type = xml.attributes().value("t").toString().toStdString();
        } else if (xml.name() == QLatin1String("v")) {
            const std::string value = xml.readElementText().toStdString();
            if (type == "s") {
                const std::size_t index = std::stoul(value);
                sheet.cells[ref] = index < strings.size() ? strings[index] : "?";
            } else {
                sheet.cells[ref] = value;
            }
            sheet.numeric[ref] = type.empty() || type == "n";
        } else if (xml.name() == QLatin1String("t") && type == "inlineStr") {
            sheet.cells[ref] = xml.readElementText().toStdString();
            sheet.numeric[ref] = false;
        }
    }
    return sheet;
}

// The names of the workbook's sheets in order.
inline std::vector<std::string> sheetNames(const QString& archive)
{
    std::vector<std::string> names;
    QXmlStreamReader xml(QString::fromStdString(unzipped(archive, "xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
            names.push_back(xml.attributes().value("name").toString().toStdString());
    }
    return names;
}

} // namespace docs
