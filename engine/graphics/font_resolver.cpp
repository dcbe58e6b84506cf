// Face-name substitution for the fonts installed with the program, and the QFont
// built for a logical font (pixel size, stretch, weight, CJK fallback).
#include "graphics/font_resolver.h"

#include "platform/gbk.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>

namespace graphics {
namespace {

constexpr const char* kUming = "AR PL UMing CN";
constexpr const char* kZenHei = "WenQuanYi Zen Hei";
constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kMono = "Liberation Mono";

// Chinese faces are spelled in GBK, as templates store them.
struct FaceAlias {
    const char* face;
    std::initializer_list<const char*> families;  // first installed one wins
};

const FaceAlias kAliases[] = {
    {"\xCB\xCE\xCC\xE5", {kUming, kZenHei}},                      // 宋体
    {"\xD0\xC2\xCB\xCE\xCC\xE5", {kUming, kZenHei}},              // 新宋体
    {"SimSun", {kUming, kZenHei}},
    {"NSimSun", {kUming, kZenHei}},
    {"\xB7\xC2\xCB\xCE", {kUming, kZenHei}},                      // 仿宋
    {"\xBF\xAC\xCC\xE5", {kUming, kZenHei}},                      // 楷体
    {"\xBA\xDA\xCC\xE5", {kZenHei, kUming}},                      // 黑体
    {"SimHei", {kZenHei, kUming}},
    {"\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA", {kZenHei, kUming}},      // 微软雅黑
    {"Microsoft YaHei", {kZenHei, kUming}},
    {"MS Sans Serif", {kSans, "DejaVu Sans"}},
    {"Microsoft Sans Serif", {kSans, "DejaVu Sans"}},
    {"Arial", {kSans, "DejaVu Sans"}},
    {"Tahoma", {kSans, "DejaVu Sans"}},
    {"Verdana", {kSans, "DejaVu Sans"}},
    {"Times New Roman", {kSerif, "DejaVu Serif"}},
    {"Courier New", {kMono, "DejaVu Sans Mono"}},
    {"Courier", {kMono, "DejaVu Sans Mono"}},
};

bool sameFace(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

QString defaultFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// Faces for characters the template's face and the CJK family lack: colour
// emoji on screen (first, or HanaMin's plain pictographs would win), HanaMin A
// (the BMP, extension A) and B (the supplementary ideographic plane), and
// Symbola's outline symbols. Named rather than left to fontconfig's fallback,
// whose order varies with the installed fonts and which may pick the colour
// font for a PDF, where its bitmap glyphs come out blank.
QStringList fallbackFamilies(bool vectorOutput)
{
    static const QStringList screen = [] {
        QStringList installed;
        for (const char* family : {"Noto Color Emoji", "HanaMinA", "HanaMinB", "Symbola"})
            if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
                installed << QString::fromLatin1(family);
        return installed;
    }();
    static const QStringList vector = [] {
        QStringList outlines = screen;
        outlines.removeAll(QStringLiteral("Noto Color Emoji"));
        return outlines;
    }();
    return vectorOutput ? vector : screen;
}

bool isCjkFamily(const QString& family)
{
    return family == QLatin1String(kUming) || family == QLatin1String(kZenHei);
}

// Faces drawn without serifs, by their names: what a line's fallback faces
// should look like where one has the character.
bool isSansFamily(const QString& family)
{
    if (family.contains(QLatin1String("Serif"), Qt::CaseInsensitive))
        return false;
    for (const char* mark : {"Sans", "Hei", "Gothic", "Arial", "Helvetica"})
        if (family.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return true;
    return false;
}

// A sans line's Chinese characters from the sans Chinese face, and its
// other characters from a sans face that covers many scripts, where they are
// installed; serif lines keep the serif faces, which cover the most.
QString sansCjkFamily()
{
    static const QString family =
        QFontDatabase::hasFamily(QString::fromLatin1(kZenHei)) ? QString::fromLatin1(kZenHei) : cjkFallbackFamily();
    return family;
}

QString sansFallbackFamily()
{
    static const QString family =
        QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")) ? QStringLiteral("DejaVu Sans") : QString();
    return family;
}

constexpr int kDefaultEmHeight = 12;
// Damaged templates may hold absurd heights; glyphs beyond this are never useful.
constexpr int kMaxPixelHeight = 16384;
// Character widths from a tenth to four times the natural width: far wider
// glyphs make the font engine's rasteriser fail (and the process crash).
constexpr int kMinStretch = 10;
constexpr int kMaxStretch = 400;
constexpr int kReferencePixelSize = 256;
constexpr std::size_t kMaxResolvedFaces = 256;

// Character height whose cell (ascent + descent) is at most cellHeight pixels.
int emHeightForCell(QFont font, int cellHeight)
{
    font.setPixelSize(kReferencePixelSize);
    QFontMetricsF reference(font);
    double cell = reference.ascent() + reference.descent();
    int em = cell > 0 ? std::max(1, int(std::lround(cellHeight * kReferencePixelSize / cell))) : cellHeight;
    for (; em > 1; --em) {
        font.setPixelSize(em);
        QFontMetricsF fm(font);
        if (std::lround(fm.ascent()) + std::lround(fm.descent()) <= cellHeight)
            break;
    }
    return em;
}

QString lookUpFamily(std::string_view gbkFaceName)
{
    for (const FaceAlias& alias : kAliases) {
        if (!sameFace(gbkFaceName, alias.face))
            continue;
        for (const char* family : alias.families)
            if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
                return QString::fromLatin1(family);
        break;
    }
    QString name = QString::fromUtf8(platform::gbkToUtf8(gbkFaceName));
    if (!name.isEmpty() && QFontDatabase::hasFamily(name))
        return name;
    return defaultFamily();
}

} // namespace

// Asking the font database goes through fontconfig's substitution each time,
// which costs more than drawing a line of text; the installed fonts do not
// change while the program runs, so each face is resolved once.
QString resolveFontFamily(std::string_view gbkFaceName)
{
    static std::mutex mutex;
    static std::map<std::string, QString, std::less<>> resolved;
    const std::lock_guard lock(mutex);
    auto found = resolved.find(gbkFaceName);
    if (found == resolved.end()) {
        // Damaged templates may name any number of faces.
        if (resolved.size() >= kMaxResolvedFaces)
            resolved.clear();
        found = resolved.emplace(std::string(gbkFaceName), lookUpFamily(gbkFaceName)).first;
    }
    return found->second;
}

QString cjkFallbackFamily()
{
    static const QString family = QFontDatabase::hasFamily(QString::fromLatin1(kUming)) ? QString::fromLatin1(kUming)
                                                                                        : QString::fromLatin1(kZenHei);
    return family;
}

QFont makeQFont(const LogicalFont& lf, bool vectorOutput)
{
    QString family = resolveFontFamily(lf.faceName);
    QFont font;
    QStringList families{family};
    const bool sans = isSansFamily(family);
    if (lf.charset == kGbkCharset && !isCjkFamily(family))
        families << (sans ? sansCjkFamily() : cjkFallbackFamily());
    QStringList fallbacks = fallbackFamilies(vectorOutput);
    if (sans && !sansFallbackFamily().isEmpty() && family != sansFallbackFamily()) {
        // After the colour emoji, before the serif faces of everything else.
        const bool emojiFirst = !fallbacks.isEmpty() && fallbacks.front() == QLatin1String("Noto Color Emoji");
        fallbacks.insert(emojiFirst ? 1 : 0, sansFallbackFamily());
    }
    families << fallbacks;
    font.setFamilies(families);
    font.setWeight(QFont::Weight(std::clamp(lf.weight > 0 ? lf.weight : kFontWeightNormal, 1, 1000)));
    font.setItalic(lf.italic);
    font.setUnderline(lf.underline);
    font.setStrikeOut(lf.strikeOut);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    if (lf.pitch == FontPitch::Fixed)
        font.setFixedPitch(true);

    long long height = std::clamp<long long>(lf.height, -kMaxPixelHeight, kMaxPixelHeight);
    int em = height < 0 ? int(-height) : height > 0 ? emHeightForCell(font, int(height)) : kDefaultEmHeight;
    font.setPixelSize(std::max(1, em));

    if (lf.width > 0) {
        QFontMetricsF natural(font);
        double average = natural.averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(int(std::lround(std::min(double(lf.width), 1e6) * 100.0 / average)),
                                       kMinStretch, kMaxStretch));
    }
    return font;
}

} // namespace graphics
