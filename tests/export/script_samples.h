// One text per script and the odd cases around them, for the tests that draw
// them and read them back out of documents; and the comparison of a text
// with what a reader extracted (both normalised, blanks collapsed).
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace scripts {

struct Sample {
    const char* name;
    const char* text;  // UTF-8
};

inline const std::vector<Sample>& samples()
{
    static const std::vector<Sample> all = {
        {"latin", "ﬁne office ﬂow Crème"},
        {"greek", "Ελληνικά γράμματα"},
        {"cyrillic", "Русский текст"},
        {"hebrew", "שלום עולם"},
        {"arabic", "مرحبا بالعالم"},
        {"syriac", "ܫܠܡܐ ܥܠܡܐ"},
        {"devanagari", "क्षत्रिय नमस्ते"},
        {"bengali", "বাংলা ভাষা"},
        {"tamil", "தமிழ் மொழி"},
        {"thai", "ภาษาไทย"},
        {"khmer", "ភាសាខ្មែរ"},
        {"sinhala", "සිංහල"},
        {"cjk", "中文𠮷野家"},
        {"emoji_outline", "笑😀"},
        {"emoji_colour", "甲🩰乙"},
        {"combining", "e\u0301a\u0323\u0308 n\u0303"},
        {"no_face", "ꀀꀁ"},
        {"fallback", "乙ℳ丙"},
    };
    return all;
}

// NFKC (readers give ligatures and presentation forms back decomposed) with
// every run of blanks one space and none at either end.
inline QString comparable(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).simplified();
}

inline bool extracted(const std::string& documentText, const char* sample)
{
    return comparable(QString::fromStdString(documentText)).contains(comparable(QString::fromUtf8(sample)));
}

} // namespace scripts
