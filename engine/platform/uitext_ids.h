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
inline constexpr int Ok = 47000;                    // "确认"

// Page setup.
inline constexpr int MarginQuestion = 45213;        // margins outside the printable area
inline constexpr int AutoPageLength = 45368;        // "自动设置页面长度(即打即停)"
inline constexpr int ColorPrint = 45369;            // "彩色打印"
inline constexpr int PrinterLabel = 45371;          // "打印机:"
inline constexpr int TitleLabel = 45372;            // "标题:"
inline constexpr int DoublePass = 45374;            // "两遍报表(&T)"
inline constexpr int Taoda = 45375;                 // "不打印背景图"
inline constexpr int PageSetupCaption = 45390;      // "页面设置"
inline constexpr int PaperTab = 45391;              // "纸张类型(&S)"
inline constexpr int Orientation = 45392;           // "打印方向"
inline constexpr int Portrait = 45393;              // "纵向(&P)"
inline constexpr int Landscape = 45394;             // "横向(&L)"
inline constexpr int PaperSizeLabel = 45395;        // "大小:"
inline constexpr int PaperWidthLabel = 45396;       // "宽度(厘米):"
inline constexpr int PaperHeightLabel = 45397;      // "高度(厘米):"
inline constexpr int MarginsTab = 45398;            // "页边距(&M)"
inline constexpr int PagePreview = 45399;           // "预览"
inline constexpr int MarginLeftLabel = 45400;       // "左(厘米):"
inline constexpr int MarginTopLabel = 45401;        // "上(厘米):"
inline constexpr int MarginRightLabel = 45402;      // "右(厘米):"
inline constexpr int MarginBottomLabel = 45403;     // "下(厘米):"
inline constexpr int OtherTab = 45405;              // "其它"
inline constexpr int OptionsGroup = 45406;          // "选项"
inline constexpr int PrintToPrevPage = 45407;       // "打印到前一页(&P)"
inline constexpr int ColumnsGroup = 45408;          // "分栏"
inline constexpr int ColumnCountLabel = 45409;      // "栏数(&N):"
inline constexpr int ColumnGapLabel = 45410;        // "栏间隔(厘米):"
inline constexpr int SourceTab = 45411;             // "纸张来源(&P)"
inline constexpr int PaperTrayLabel = 45412;        // "纸张来源:"
inline constexpr int UnlimitedHeight = 45413;       // "不限制高度"
inline constexpr int ConvertNulls = 45415;          // "自动转换Nulls值的字段为空值"
inline constexpr int PageTooSmall = 45416;          // margins leave nothing of the paper
inline constexpr int WarningCaption = 47437;        // "警告"

} // namespace uitext
