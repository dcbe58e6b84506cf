// GetLocaleStr and GetLocaleChar: what a locale says of its separators,
// formats and names, from Qt's locale data, keyed by Windows locale numbers.
#include "scriptlib/bind_util.h"
#include "scriptlib/bindings.h"

#include "platform/qtext.h"

#include <QLocale>

#include <optional>

namespace {

using namespace bind;

constexpr const char* kUnit = "SysUtils";

// Locale numbers (LCIDs) scripts pass: the user's and the system's locale
// (both the running program's), the invariant one and the common ones by
// language and country. Others are unknown: their queries answer the default.
std::optional<QLocale> localeOf(int lcid)
{
    switch (lcid) {
    case 0x0000:
    case 0x0400:
    case 0x0800: return QLocale::system();
    case 0x007F: return QLocale::c();
    }
    static const struct {
        int lcid;
        QLocale::Language language;
        QLocale::Territory territory;
    } known[] = {
        {0x0804, QLocale::Chinese, QLocale::China},         {0x0404, QLocale::Chinese, QLocale::Taiwan},
        {0x0C04, QLocale::Chinese, QLocale::HongKong},      {0x1004, QLocale::Chinese, QLocale::Singapore},
        {0x1404, QLocale::Chinese, QLocale::Macao},         {0x0409, QLocale::English, QLocale::UnitedStates},
        {0x0809, QLocale::English, QLocale::UnitedKingdom}, {0x0C09, QLocale::English, QLocale::Australia},
        {0x1009, QLocale::English, QLocale::Canada},        {0x0407, QLocale::German, QLocale::Germany},
        {0x040C, QLocale::French, QLocale::France},         {0x0411, QLocale::Japanese, QLocale::Japan},
        {0x0412, QLocale::Korean, QLocale::SouthKorea},     {0x0419, QLocale::Russian, QLocale::Russia},
        {0x040A, QLocale::Spanish, QLocale::Spain},         {0x0C0A, QLocale::Spanish, QLocale::Spain},
        {0x0410, QLocale::Italian, QLocale::Italy},         {0x0413, QLocale::Dutch, QLocale::Netherlands},
        {0x0416, QLocale::Portuguese, QLocale::Brazil},     {0x0816, QLocale::Portuguese, QLocale::Portugal},
    };
    for (const auto& k : known)
        if (k.lcid == lcid)
            return QLocale(k.language, k.territory);
    return std::nullopt;
}

// Qt's date and time patterns in the Windows picture syntax: the letters
// agree but for the AM/PM marker.
QString windowsPicture(QString qt)
{
    qt.replace(QLatin1String("AP"), QLatin1String("tt")).replace(QLatin1String("ap"), QLatin1String("tt"));
    return qt;
}

// The first character of a pattern that is no pattern letter nor quote: its separator.
QString separatorOf(const QString& pattern)
{
    for (const QChar c : pattern)
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace())
            return QString(c);
    return {};
}

// The answer to a query type (LCTYPE, its flags removed); nothing for types not known here.
std::optional<QString> localeInfo(const QLocale& l, unsigned type)
{
    if (type >= 0x38 && type <= 0x43)  // month names
        return l.standaloneMonthName(int(type - 0x38 + 1), QLocale::LongFormat);
    if (type >= 0x44 && type <= 0x4F)
        return l.standaloneMonthName(int(type - 0x44 + 1), QLocale::ShortFormat);
    if (type >= 0x2A && type <= 0x30)  // day names, Monday first
        return l.standaloneDayName(int(type - 0x2A + 1), QLocale::LongFormat);
    if (type >= 0x31 && type <= 0x37)
        return l.standaloneDayName(int(type - 0x31 + 1), QLocale::ShortFormat);
    switch (type) {
    case 0x0004: return l.nativeLanguageName();
    case 0x0008: return l.nativeTerritoryName();
    case 0x1001: return QLocale::languageToString(l.language());
    case 0x1002: return QLocale::territoryToString(l.territory());
    case 0x0059: return l.name().section(QLatin1Char('_'), 0, 0);
    case 0x005A: return l.name().section(QLatin1Char('_'), 1, 1);
    // Lists take a semicolon where the comma is the decimal sign.
    case 0x000C: return l.decimalPoint() == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
    case 0x000E: return l.decimalPoint();
    case 0x000F: return l.groupSeparator();
    case 0x0014: return l.currencySymbol(QLocale::CurrencySymbol);
    case 0x0015: return l.currencySymbol(QLocale::CurrencyIsoCode);
    case 0x0051: return l.negativeSign();
    case 0x001D: return separatorOf(l.dateFormat(QLocale::ShortFormat));
    case 0x001E: return separatorOf(l.timeFormat(QLocale::ShortFormat));
    case 0x001F: return windowsPicture(l.dateFormat(QLocale::ShortFormat));
    case 0x0020: return windowsPicture(l.dateFormat(QLocale::LongFormat));
    case 0x1003: return windowsPicture(l.timeFormat(QLocale::LongFormat));
    case 0x0028: return l.amText();
    case 0x0029: return l.pmText();
    case 0x100C: return QString::number(int(l.firstDayOfWeek()) - 1);  // 0 = Monday
    }
    return std::nullopt;
}

// The locale's answer as engine text; nothing for unknown locales and types.
std::optional<std::string> query(int lcid, int type)
{
    // LOCALE_NOUSEROVERRIDE and LOCALE_USE_CP_ACP change nothing here.
    const unsigned lctype = unsigned(type) & ~0xC0000000u;
    const std::optional<QLocale> locale = localeOf(lcid);
    if (!locale)
        return std::nullopt;
    const std::optional<QString> info = localeInfo(*locale, lctype);
    return info ? std::optional(platform::fromQString(*info)) : std::nullopt;
}

} // namespace

void registerSysUtilsLocaleBindings(TKSInterpreterAdapter& r)
{
    function(r, kUnit, "GetLocaleStr", 3, [](Variant& v, TKSInterpreterArgs& a) {
        const std::optional<std::string> info = query(integer(a, 0), integer(a, 1));
        v = info && !info->empty() ? Variant(*info) : a.arg(2);
    });
    // The first byte of the answer, as the dialect's Char is one.
    function(r, kUnit, "GetLocaleChar", 3, [](Variant& v, TKSInterpreterArgs& a) {
        const std::optional<std::string> info = query(integer(a, 0), integer(a, 1));
        v = info && !info->empty() ? Variant(info->substr(0, 1)) : a.arg(2);
    });
}
