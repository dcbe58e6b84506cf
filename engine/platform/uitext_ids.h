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

// Text search in the preview.
inline constexpr int FindCaption = 45000;           // "查找文本"
inline constexpr int FindTextLabel = 45001;         // "待查文本(&F)"
inline constexpr int FindOptions = 45002;           // "选项"
inline constexpr int FindCaseSensitive = 45003;     // "大小写敏感"
inline constexpr int FindOrigin = 45004;            // "起点"
inline constexpr int FindFromFirst = 45005;         // "首页"
inline constexpr int FindFromCurrent = 45006;       // "当前页"
inline constexpr int FindWholeWords = 45377;        // "全字匹配"
inline constexpr int Confirm = 47000;               // "确认"

// Page setup.
inline constexpr int SetupMarginQuestion = 45213;   // margins outside the printable area
inline constexpr int SetupAutoPageLength = 45368;   // "自动设置页面长度(即打即停)"
inline constexpr int SetupColorPrint = 45369;       // "彩色打印"
inline constexpr int SetupPrinterLabel = 45371;     // "打印机:"
inline constexpr int SetupTitleLabel = 45372;       // "标题:"
inline constexpr int SetupDoublePass = 45374;       // "两遍报表(&T)"
inline constexpr int SetupTaoda = 45375;            // "不打印背景图"
inline constexpr int SetupCaption = 45390;          // "页面设置"
inline constexpr int SetupPaperTab = 45391;         // "纸张类型(&S)"
inline constexpr int SetupOrientation = 45392;      // "打印方向"
inline constexpr int SetupPortrait = 45393;         // "纵向(&P)"
inline constexpr int SetupLandscape = 45394;        // "横向(&L)"
inline constexpr int SetupPaperSizeLabel = 45395;   // "大小:"
inline constexpr int SetupPaperWidthLabel = 45396;  // "宽度(厘米):"
inline constexpr int SetupPaperHeightLabel = 45397; // "高度(厘米):"
inline constexpr int SetupMarginsTab = 45398;       // "页边距(&M)"
inline constexpr int SetupPagePreview = 45399;      // "预览"
inline constexpr int SetupMarginLeftLabel = 45400;  // "左(厘米):"
inline constexpr int SetupMarginTopLabel = 45401;   // "上(厘米):"
inline constexpr int SetupMarginRightLabel = 45402; // "右(厘米):"
inline constexpr int SetupMarginBottomLabel = 45403; // "下(厘米):"
inline constexpr int SetupOtherTab = 45405;         // "其它"
inline constexpr int SetupOptionsGroup = 45406;     // "选项"
inline constexpr int SetupPrintToPrevPage = 45407;  // "打印到前一页(&P)"
inline constexpr int SetupColumnsGroup = 45408;     // "分栏"
inline constexpr int SetupColumnCountLabel = 45409; // "栏数(&N):"
inline constexpr int SetupColumnGapLabel = 45410;   // "栏间隔(厘米):"
inline constexpr int SetupSourceTab = 45411;        // "纸张来源(&P)"
inline constexpr int SetupPaperTrayLabel = 45412;   // "纸张来源:"
inline constexpr int SetupUnlimitedHeight = 45413;  // "不限制高度"
inline constexpr int SetupConvertNulls = 45415;     // "自动转换Nulls值的字段为空值"
inline constexpr int SetupPageTooSmall = 45416;     // margins leave nothing of the paper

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

// Export filters.
inline constexpr int PdfFiles = 48200;              // "PDF 文件": save dialog filter
inline constexpr int ExcelFiles = 48201;            // "Excel 文件": save dialog filter
inline constexpr int SheetOfPage = 48202;           // "第%d页": one spreadsheet sheet per page

} // namespace uitext
