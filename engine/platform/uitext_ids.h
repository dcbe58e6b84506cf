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

// Printing: the print dialog and the print job.
inline constexpr int PrintDialogCaption = 45040;    // "打印"
inline constexpr int WarningCaption = 47437;        // "警告"
inline constexpr int PrinterMissing = 48170;        // queue gone or server not answering; %s: printer
inline constexpr int PrinterRejectsJobs = 48171;    // %s: printer
inline constexpr int PrinterStopped = 48172;        // the job waits in a stopped queue; %s: printer
inline constexpr int PrintFailed = 48173;           // %s: the reason
inline constexpr int CalibrationTitle = 48174;      // heading of the calibration sheet
inline constexpr int CalibrationPrinter = 48175;    // "打印机:"
inline constexpr int CalibrationOffsets = 48176;    // offsets and scale in force; %s: the values
inline constexpr int CalibrationHowTo = 48177;      // how to read the sheet
inline constexpr int NoPageSelected = 48178;        // the page list and parity leave no page

} // namespace uitext
