// Numbers of the UI texts the engine's code loads by name (the string table
// in resources/strings holds the texts). Tables of numbered presets keep
// their numbers beside their fall-back texts instead.
#pragma once

namespace uitext {

inline constexpr int Cancel = 47001;                // "取消"
inline constexpr int PageOf = 47199;                // "从": "page n of m"
inline constexpr int PreparingReport = 47203;       // progress caption
inline constexpr int FirstPass = 47204;             // progress line, first of two passes
inline constexpr int ProcessingPage = 47205;        // progress line
inline constexpr int ErrorCaption = 47206;          // "错误"
inline constexpr int Preview = 47207;               // preview caption
inline constexpr int PrintingPage = 47208;          // progress line while printing
inline constexpr int Untitled = 47209;              // report without title or file
inline constexpr int PrinterError = 47210;          // "所选打印机错误"
inline constexpr int NotAReportFile = 47499;        // template of another kind
inline constexpr int NotADictionaryFile = 47500;    // dictionary block of another kind
inline constexpr int NotAPreparedReport = 47501;    // prepared-report file of another kind

} // namespace uitext
