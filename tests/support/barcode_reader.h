// Reading barcodes back from pictures with real decoders: zbarimg (zbar-tools)
// for the symbologies zbar reads, ZXingReader (zxing-cpp-tools) for Data Matrix
// and PDF417, which zbar 0.23 does not read.
#pragma once

#include "support/process_run.h"

#include <QRegularExpression>
#include <QString>

#include <string>
#include <vector>

namespace barcodes {

struct Decoded {
    std::string format;  // as the decoder names it: "QR-Code", "EAN-13", "DataMatrix", ...
    std::string text;    // UTF-8, line breaks as LF
};

inline std::string withoutCarriageReturns(std::string text)
{
    std::erase(text, '\r');
    return text;
}

// Every symbol zbarimg finds; UPC-A is reported as such, not as EAN-13. Its
// plain output is read ("TYPE:data" per symbol, data may span lines): the XML
// one garbles text that is not ASCII.
inline std::vector<Decoded> zbar(const QString& png)
{
    const testrun::ProcessRun run = testrun::runProcess("zbarimg", {"-q", "-Supca.enable", png}, {{}, {}, 60000, {}});
    static const QRegularExpression start("^(QR-Code|EAN-13|EAN-8|UPC-A|UPC-E|CODE-128|CODE-39|CODE-93|PDF417):",
                                          QRegularExpression::MultilineOption);
    const QString out = QString::fromStdString(run.out);
    std::vector<Decoded> found;
    QRegularExpressionMatchIterator it = start.globalMatch(out);
    std::vector<QRegularExpressionMatch> starts;
    while (it.hasNext())
        starts.push_back(it.next());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const qsizetype from = starts[i].capturedEnd();
        const qsizetype to = i + 1 < starts.size() ? starts[i + 1].capturedStart() : out.size();
        QString text = out.mid(from, to - from);
        if (text.endsWith('\n'))
            text.chop(1);
        found.push_back({starts[i].captured(1).toStdString(), withoutCarriageReturns(text.toStdString())});
    }
    return found;
}

// The symbol ZXingReader finds (it reads one symbol of any format).
inline std::vector<Decoded> zxing(const QString& png)
{
    const testrun::ProcessRun run = testrun::runProcess("ZXingReader", {png}, {{}, {}, 60000, {}});
    static const QRegularExpression text("^Text:\\s*\"(.*)\"$", QRegularExpression::MultilineOption);
    static const QRegularExpression format("^Format:\\s*(\\S+)$", QRegularExpression::MultilineOption);
    const QString out = QString::fromStdString(run.out);
    const QRegularExpressionMatch t = text.match(out), f = format.match(out);
    if (!t.hasMatch() || !f.hasMatch())
        return {};
    return {{f.captured(1).toStdString(), withoutCarriageReturns(t.captured(1).toStdString())}};
}

// Pages of a PDF file as PNG pictures at `dpi`: prefix-1.png, prefix-2.png, ...
inline bool pdfToPngs(const QString& pdf, const QString& prefix, int dpi)
{
    return testrun::runProcess("pdftoppm", {"-r", QString::number(dpi), "-png", pdf, prefix}, {{}, {}, 120000, {}})
               .status == 0;
}

} // namespace barcodes
