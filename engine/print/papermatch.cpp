// Which table paper a driver's paper is: by its standard name first (libcups
// knows the PWG names and their PPD keywords), then by size, else none.
#include "print/papermatch.h"

#include "platform/runtimelibrary.h"
#include "print/papertable.h"
#include "print/printtypes.h"

#include <cups/cups.h>  // before pwg.h, which needs its declarations
#include <cups/pwg.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Pairs a name with a table paper code; no entry uses 0, so lookup can return 0 for no match.
struct NamedPaper {
    std::string_view name;
    int code;
};

// The PPD specification's standard keywords of the table's papers. "B5" and
// "B4" are the JIS sizes there; the ISO ones are "ISOB5" and "ISOB4".
constexpr NamedPaper kPpdKeywords[] = {
    {"Letter", 1},          {"LetterSmall", 2},       {"Tabloid", 3},
    {"Ledger", 4},          {"Legal", 5},             {"Statement", 6},
    {"Executive", 7},       {"A3", 8},                {"A4", 9},
    {"A4Small", 10},        {"A5", 11},               {"B4", 12},
    {"B5", 13},             {"Folio", 14},            {"Quarto", 15},
    {"10x14", 16},          {"11x17", 17},            {"Note", 18},
    {"Env9", 19},           {"Env10", 20},            {"Env11", 21},
    {"Env12", 22},          {"Env14", 23},            {"AnsiC", 24},
    {"AnsiD", 25},          {"AnsiE", 26},            {"EnvDL", 27},
    {"EnvC5", 28},          {"EnvC3", 29},            {"EnvC4", 30},
    {"EnvC6", 31},          {"EnvC65", 32},           {"EnvISOB4", 33},
    {"EnvISOB5", 34},       {"EnvISOB6", 35},         {"EnvItalian", 36},
    {"EnvMonarch", 37},     {"EnvPersonal", 38},      {"FanFoldUS", 39},
    {"FanFoldGerman", 40},  {"FanFoldGermanLegal", 41}, {"ISOB4", 42},
    {"Postcard", 43},       {"9x11", 44},             {"10x11", 45},
    {"15x11", 46},          {"EnvInvite", 47},        {"LetterExtra", 50},
    {"LegalExtra", 51},     {"TabloidExtra", 52},     {"A4Extra", 53},
    {"LetterTransverse", 54}, {"A4Transverse", 55},   {"LetterExtraTransverse", 56},
    {"SuperA", 57},         {"SuperB", 58},           {"LetterPlus", 59},
    {"A4Plus", 60},         {"A5Transverse", 61},     {"B5Transverse", 62},
    {"A3Extra", 63},        {"A5Extra", 64},          {"ISOB5Extra", 65},
    {"A2", 66},             {"A3Transverse", 67},     {"A3ExtraTransverse", 68},
};

// PWG names of table papers for which libcups may know no PPD keyword.
constexpr NamedPaper kPwgNames[] = {
    {"na_letter_8.5x11in", 1},        {"na_ledger_11x17in", 3},      {"na_legal_8.5x14in", 5},
    {"na_invoice_5.5x8.5in", 6},      {"na_executive_7.25x10.5in", 7}, {"iso_a3_297x420mm", 8},
    {"iso_a4_210x297mm", 9},          {"iso_a5_148x210mm", 11},      {"jis_b5_182x257mm", 13},
    {"na_10x14_10x14in", 16},         {"na_number-9_3.875x8.875in", 19}, {"na_number-10_4.125x9.5in", 20},
    {"na_number-11_4.5x10.375in", 21}, {"na_number-12_4.75x11in", 22}, {"na_number-14_5x11.5in", 23},
    {"na_c_17x22in", 24},             {"na_d_22x34in", 25},          {"na_e_34x44in", 26},
    {"iso_dl_110x220mm", 27},         {"iso_c5_162x229mm", 28},      {"iso_c3_324x458mm", 29},
    {"iso_c4_229x324mm", 30},         {"iso_c6_114x162mm", 31},      {"iso_c6c5_114x229mm", 32},
    {"om_italian_110x230mm", 36},     {"na_monarch_3.875x7.5in", 37}, {"na_personal_3.625x6.5in", 38},
    {"na_fanfold-eur_8.5x12in", 40},  {"na_foolscap_8.5x13in", 41},  {"iso_b4_250x353mm", 42},
    {"jpn_hagaki_100x148mm", 43},     {"na_9x11_9x11in", 44},        {"na_10x11_10x11in", 45},
    {"om_invite_220x220mm", 47},      {"na_letter-extra_9.5x12in", 50}, {"na_legal-extra_9.5x15in", 51},
    {"na_super-a_8.94x14in", 57},     {"na_b-plus_12x19.17in", 58},  {"na_letter-plus_8.5x12.69in", 59},
    {"om_folio_210x330mm", 60},       {"iso_a3-extra_322x445mm", 63}, {"iso_a5-extra_174x235mm", 64},
    {"iso_b5-extra_201x276mm", 65},   {"iso_a2_420x594mm", 66},
};

// Case folding is ASCII only; every byte outside A–Z, multibyte text included, must match exactly.
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Linear scan where the first matching entry wins; returns 0 when no name matches.
template <std::size_t N>
int lookup(const NamedPaper (&names)[N], std::string_view name)
{
    for (const NamedPaper& named : names)
        if (equalIgnoringCase(named.name, name))
            return named.code;
    return 0;
}

// The PPD keyword is tried first; if kPpdKeywords does not know it, the PWG name is looked up in
// kPwgNames. Null media gives 0.
int codeOfMedia(const pwg_media_t* media)
{
    if (!media)
        return 0;
    if (media->ppd)
        if (int code = lookup(kPpdKeywords, media->ppd))
            return code;
    return media->pwg ? lookup(kPwgNames, media->pwg) : 0;
}

// libcups' PWG media functions, opened at their first use: programs that
// only write files never match printer papers, and need not map libcups and
// what it pulls in (GnuTLS, Kerberos, Avahi). Null when it cannot be opened;
// names are then matched by the tables above and sizes alone.
struct PwgMediaFunctions {
    pwg_media_t* (*forPwg)(const char*) = nullptr;
    pwg_media_t* (*forLegacy)(const char*) = nullptr;
    pwg_media_t* (*forPpd)(const char*) = nullptr;
};

const PwgMediaFunctions* pwgMediaFunctions()
{
    // Both statics are set up once; later calls only check library.error().
    static platform::RuntimeLibrary library{"cups", 2, "the CUPS library"};
    static const PwgMediaFunctions functions = [] {
        PwgMediaFunctions f;
        library.resolve(f.forPwg, "pwgMediaForPWG");
        library.resolve(f.forLegacy, "pwgMediaForLegacy");
        library.resolve(f.forPpd, "pwgMediaForPPD");
        return f;
    }();
    // Returns null whenever the library reports an error, so callers test the result before
    // calling through the pointers.
    return library.error().empty() ? &functions : nullptr;
}

// Tries the local keyword table first, which needs no library, then libcups' PWG, legacy and PPD
// lookups in that order, each mapped through codeOfMedia. For example, "na_letter_8.5x11in" misses
// the first table; if libcups gives no known keyword for it, kPwgNames still yields 1.
int codeOfName(const std::string& name)
{
    if (int code = lookup(kPpdKeywords, name))
        return code;
    const PwgMediaFunctions* pwg = pwgMediaFunctions();
    if (!pwg)
        return 0;
    if (int code = codeOfMedia(pwg->forPwg(name.c_str())))
        return code;
    if (int code = codeOfMedia(pwg->forLegacy(name.c_str())))
        return code;
    return codeOfMedia(pwg->forPpd(name.c_str()));
}

// The tolerance is inclusive, and the difference is taken in long long so extreme sizes cannot
// overflow int.
bool near(int a, int b) { return std::llabs((long long)a - b) <= kPaperMatchTolerance; }

// Media without a positive width and height are left out of both name and size matching.
bool sized(const print::PrintMedia& media) { return media.width > 0 && media.height > 0; }

// The free table paper nearest in size within the tolerance; -1 when none.
int nearestFree(const std::vector<TPaperInfo>& table, const std::set<int>& taken, const print::PrintMedia& media)
{
    // The distance is the larger of the width and height differences; because the comparison is
    // strict, a tie keeps the earlier table entry. The result is an index into the table, not a
    // paper code.
    int best = -1;
    long long bestDistance = 0;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const TPaperInfo& paper = table[k];
        // The custom code and codes already claimed are skipped, so each code goes to at most one
        // medium.
        if (paper.Code == kCustomPaperSize || taken.count(paper.Code) || !near(paper.Width, media.width)
            || !near(paper.Height, media.height))
            continue;
        const long long distance = std::max(std::llabs((long long)paper.Width - media.width),
                                            std::llabs((long long)paper.Height - media.height));
        if (best < 0 || distance < bestDistance) {
            best = int(k);
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

int StandardPaperCode(std::string_view keyword)
{
    // Names are short; anything longer is no paper name worth asking about.
    if (keyword.empty() || keyword.size() > 128)
        return 0;
    const std::string name(keyword);
    if (int code = codeOfName(name))
        return code;
    // A name with a suffix after its first dot is retried without it, so "A4.Fullbleed" is retried
    // as "A4", giving 9; a name that starts with a dot is not retried.
    const std::size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 ? codeOfName(name.substr(0, dot)) : 0;
}

int PaperSizeTolerance(int code)
{
    // Known, non-custom codes may differ in size by kPaperMatchTolerance; custom or unknown codes
    // must agree within 1.
    return code != kCustomPaperSize && FindPaper(code) ? kPaperMatchTolerance : 1;
}

// Makes two passes. The first looks for the same code within that code's tolerance; the second
// takes any paper within 1 of the size, whatever its code. Within each pass the first hit in list
// order wins, and -1 means none.
int SamePaperIndex(const std::vector<TPaperInfo>& papers, int code, int width, int height)
{
    auto within = [width, height](const TPaperInfo& paper, int tolerance) {
        return std::llabs((long long)paper.Width - width) <= tolerance
               && std::llabs((long long)paper.Height - height) <= tolerance;
    };
    const int tolerance = PaperSizeTolerance(code);
    for (std::size_t i = 0; i < papers.size(); ++i)
        if (papers[i].Code == code && within(papers[i], tolerance))
            return int(i);
    for (std::size_t i = 0; i < papers.size(); ++i)
        if (within(papers[i], 1))
            return int(i);
    return -1;
}

std::vector<int> MatchPaperCodes(const std::vector<print::PrintMedia>& media)
{
    const std::vector<TPaperInfo> table = PaperTable();
    std::vector<int> codes(media.size(), 0);
    std::set<int> taken;
    // Only the first custom medium gets kCustomPaperSize; the break sends any later custom media
    // through the normal matching.
    for (std::size_t i = 0; i < media.size(); ++i)
        if (media[i].custom) {
            codes[i] = kCustomPaperSize;
            break;
        }
    // Names first, so that a paper listed before the one a name claims cannot
    // take that code by its size.
    std::vector<bool> named(media.size(), false);
    // A medium whose name and size agree is marked named even when an earlier medium already took
    // its code. It is then kept out of size matching and gets a code of its own at the end. For
    // example, of two media named "A4", the first gets 9 and the second gets
    // kFirstPrinterPaperCode plus its index.
    for (std::size_t i = 0; i < media.size(); ++i) {
        if (codes[i] != 0 || !sized(media[i]))
            continue;
        const int code = StandardPaperCode(media[i].keyword);
        auto paper = std::find_if(table.begin(), table.end(), [code](const TPaperInfo& p) { return p.Code == code; });
        // A known name whose size is off by more than the tolerance counts as unnamed and goes on
        // to the size pass.
        if (code == 0 || paper == table.end() || !near(paper->Width, media[i].width)
            || !near(paper->Height, media[i].height))
            continue;
        named[i] = true;
        if (taken.insert(code).second)
            codes[i] = code;
    }
    // The size pass runs in media order, so an earlier medium claims a code even if a later one is
    // nearer in size.
    for (std::size_t i = 0; i < media.size(); ++i) {
        if (codes[i] != 0 || named[i] || !sized(media[i]))
            continue;
        const int k = nearestFree(table, taken, media[i]);
        if (k >= 0) {
            codes[i] = table[std::size_t(k)].Code;
            taken.insert(codes[i]);
        }
    }
    // Unmatched media get codes counting up from kFirstPrinterPaperCode by position, which keeps
    // them distinct: the medium at i = 2 gets kFirstPrinterPaperCode + 2.
    for (std::size_t i = 0; i < media.size(); ++i)
        if (codes[i] == 0)
            codes[i] = kFirstPrinterPaperCode + int(i);
    return codes;
}
