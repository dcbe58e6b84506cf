// Reading what the printing tests print: PDF files through poppler's tools
// (pages, sizes, text, pictures of pages) and where the ink lies on a page.
#pragma once

#include "support/document_readers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <string>
#include <vector>

#include <unistd.h>

namespace printtest {

// One process runner for every test that reads documents back.
using docs::ProcessRun;
using docs::run;

// The size of every page as pdfinfo gives it, e.g. "842 x 595 pts (A4)".
inline std::vector<std::string> pdfPageSizes(const std::string& path)
{
    ProcessRun info = run("pdfinfo", {"-f", "1", "-l", "999", QString::fromStdString(path)});
    std::vector<std::string> sizes;
    std::size_t start = 0;
    while (start < info.out.size()) {
        std::size_t end = info.out.find('\n', start);
        if (end == std::string::npos)
            end = info.out.size();
        const std::string line = info.out.substr(start, end - start);
        const std::size_t at = line.find(" size:");
        if (line.rfind("Page", 0) == 0 && at != std::string::npos)
            sizes.push_back(line.substr(line.find_first_not_of(' ', at + 6)));
        start = end + 1;
    }
    return sizes;
}

// The text of every page of a PDF, in order.
inline std::vector<std::string> pdfPageTexts(const std::string& path)
{
    const ProcessRun text = run("pdftotext", {QString::fromStdString(path), "-"});
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t feed = text.out.find('\f'); feed != std::string::npos; feed = text.out.find('\f', start)) {
        std::string page = text.out.substr(start, feed - start);
        while (!page.empty() && (page.back() == '\n' || page.back() == ' '))
            page.pop_back();
        while (!page.empty() && (page.front() == '\n' || page.front() == ' '))
            page.erase(page.begin());
        pages.push_back(page);
        start = feed + 1;
    }
    return pages;
}

// One page of a PDF as a grey picture at that resolution.
inline QImage pdfPageImage(const std::string& path, int page, int dpi)
{
    static int counter = 0;
    const std::string prefix = QDir::temp()
                                   .filePath(QString("tk-page-%1-%2").arg(getpid()).arg(++counter))
                                   .toStdString();
    run("pdftoppm", {"-r", QString::number(dpi), "-gray", "-f", QString::number(page), "-l", QString::number(page),
                     "-singlefile", QString::fromStdString(path), QString::fromStdString(prefix)});
    QImage image(QString::fromStdString(prefix + ".pgm"));
    QFile::remove(QString::fromStdString(prefix + ".pgm"));
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The smallest rectangle holding every dark pixel (left, top, right, bottom
// inclusive); all -1 for a blank picture.
struct InkBox {
    int left = -1, top = -1, right = -1, bottom = -1;
};
inline InkBox inkBox(const QImage& image)
{
    InkBox box;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] >= 128)
                continue;
            if (box.left < 0 || x < box.left)
                box.left = x;
            if (x > box.right)
                box.right = x;
            if (box.top < 0)
                box.top = y;
            box.bottom = y;
        }
    }
    return box;
}

} // namespace printtest
