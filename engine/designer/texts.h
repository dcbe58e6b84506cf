// Numbers of the designer's texts in the program's string table (their own
// range, 49100 to 49299), and the window's way of loading them.
#pragma once

#include "streams/units.h"

#include <QString>

namespace designer {

namespace text {
// The range's first number; the constants below climb in order, leaving some numbers unnamed.
inline constexpr int Title = 49100;            // "报表设计器"
inline constexpr int Untitled = 49101;         // "未命名"
// uiText looks each number up in the string table, so two constants with one value would share a
// text; each value here is distinct.
inline constexpr int MenuFile = 49102;
inline constexpr int MenuEdit = 49103;
inline constexpr int MenuData = 49104;
inline constexpr int MenuView = 49105;
// No constant takes 49106: the menus stop at 49105 and the actions start at 49107.
inline constexpr int ActOpen = 49107;
inline constexpr int ActSave = 49108;
inline constexpr int ActSaveAs = 49109;
inline constexpr int ActPreview = 49110;
inline constexpr int ActClose = 49111;
inline constexpr int ActUndo = 49112;
inline constexpr int ActRedo = 49113;
inline constexpr int ActDelete = 49114;
inline constexpr int ActSelectAll = 49115;
inline constexpr int ActBindCsv = 49116;
inline constexpr int ActGrid = 49117;
inline constexpr int ActSnap = 49118;
inline constexpr int ActCheck = 49119;
// 49120 is unnamed; the palette texts follow the last action, 49119, from 49121.
inline constexpr int PaletteBands = 49121;
inline constexpr int PaletteObjects = 49122;
inline constexpr int Arrow = 49123;
// The six object kinds take 49124 to 49129 in a row.
inline constexpr int KindMemo = 49124;
inline constexpr int KindCalcMemo = 49125;
inline constexpr int KindPicture = 49126;
inline constexpr int KindShape = 49127;
inline constexpr int KindBarCode = 49128;
inline constexpr int KindSubReport = 49129;
inline constexpr int InspectorTitle = 49130;
inline constexpr int DictionaryTitle = 49131;
inline constexpr int ScriptTab = 49132;
inline constexpr int ZoomLabel = 49133;
inline constexpr int FitWidth = 49134;
inline constexpr int UnitLabel = 49135;
// unitName reads these three, and falls back to the pixel text for any unit that is neither inches
// nor millimetres.
inline constexpr int UnitPixels = 49136;
inline constexpr int UnitInches = 49137;
inline constexpr int UnitMillimetres = 49138;
inline constexpr int GridLabel = 49139;
// The status texts for width, height and selection take 49140 to 49142.
inline constexpr int StatusWidth = 49140;
inline constexpr int StatusHeight = 49141;
inline constexpr int StatusSelected = 49142;
inline constexpr int AskSave = 49143;
inline constexpr int AskApply = 49144;
inline constexpr int OpenFailed = 49145;
inline constexpr int SaveFailed = 49146;
inline constexpr int TemplateFilter = 49147;
inline constexpr int CsvFilter = 49148;
inline constexpr int DatasetPrompt = 49149;
// The dictionary's three group texts run 49150 to 49152, well after its title at 49131.
inline constexpr int DictDatasets = 49150;
inline constexpr int DictVariables = 49151;
inline constexpr int DictBuiltIns = 49152;
inline constexpr int MemoEditorTitle = 49153;
inline constexpr int InsertField = 49154;
inline constexpr int InsertVariable = 49155;
inline constexpr int InsertFunction = 49156;
inline constexpr int CheckExpression = 49157;
inline constexpr int ExpressionOk = 49158;
inline constexpr int ExpressionError = 49159;
inline constexpr int ScriptOk = 49160;
inline constexpr int ScriptError = 49161;
// 49162 has no constant; MissingData follows ScriptError at 49161 after the gap.
inline constexpr int MissingData = 49163;
inline constexpr int PictureFilter = 49164;
inline constexpr int PictureFailed = 49165;
inline constexpr int NoBandHere = 49166;
inline constexpr int PropertyFailed = 49167;
inline constexpr int Ok = 49168;
inline constexpr int Cancel = 49169;
inline constexpr int ColourNone = 49170;
inline constexpr int ColourOther = 49171;
inline constexpr int TipPalette = 49172;
inline constexpr int TipBand = 49173;
inline constexpr int TipDictionary = 49174;
inline constexpr int TipInspector = 49175;
inline constexpr int TipCheckScript = 49176;
inline constexpr int Ready = 49177;
inline constexpr int Saved = 49178;
inline constexpr int DataBound = 49179;
inline constexpr int Property = 49180;
inline constexpr int Value = 49181;
// Nothing here takes 49182, between Value and MixedValues.
inline constexpr int MixedValues = 49183;
// The clipboard actions sit at 49184 to 49186, apart from the earlier actions such as ActDelete at
// 49114.
inline constexpr int ActCut = 49184;
inline constexpr int ActCopy = 49185;
inline constexpr int ActPaste = 49186;
inline constexpr int Truncated = 49187;
inline constexpr int SizeNotPositive = 49188;
inline constexpr int ActPageSetup = 49189;
inline constexpr int RenameNamedByScript = 49190;
inline constexpr int MenuArrange = 49191;
// The arrange entries, from here to ActSendToBack, run 49192 to 49204 without a gap.
inline constexpr int ActAlignLeft = 49192;
inline constexpr int ActAlignCentreAcross = 49193;
inline constexpr int ActAlignRight = 49194;
inline constexpr int ActAlignTop = 49195;
inline constexpr int ActAlignCentreDown = 49196;
inline constexpr int ActAlignBottom = 49197;
inline constexpr int ActSameWidth = 49198;
inline constexpr int ActSameHeight = 49199;
inline constexpr int ActSameSize = 49200;
inline constexpr int ActDistributeAcross = 49201;
inline constexpr int ActDistributeDown = 49202;
inline constexpr int ActBringToFront = 49203;
// ActSendToBack closes the arrange entries; 49205 and 49206 are named by no constant in this list.
inline constexpr int ActSendToBack = 49204;
// 49207-49209: the bands' context menu entries (objects/band.cpp).
inline constexpr int ActSnapObjects = 49210;
// From here on, tips sit beside their entries, unlike the block of tips at 49172 to 49176.
inline constexpr int TipSnapObjects = 49211;
inline constexpr int ExpressionEditorButton = 49212;
inline constexpr int TipExpressionEditor = 49213;
inline constexpr int ExpressionEditorTitle = 49214;
inline constexpr int FunctionsHeader = 49215;
inline constexpr int TipFunctions = 49216;
inline constexpr int TipExpressionData = 49217;
inline constexpr int TipEvent = 49218;
inline constexpr int NewProcedure = 49219;
// The picture editor's texts take 49220 to 49228; the bar-code editor's follow, from 49229 to
// 49239.
inline constexpr int PictureEditorTitle = 49220;
inline constexpr int TipPictureRatio = 49221;
inline constexpr int PictureLoad = 49222;
inline constexpr int TipPictureLoad = 49223;
inline constexpr int PictureClear = 49224;
inline constexpr int PictureEmpty = 49225;
inline constexpr int PictureMetafile = 49226;
inline constexpr int PictureTooLarge = 49227;
inline constexpr int PictureUndecodable = 49228;
inline constexpr int BarCodeEditorTitle = 49229;
inline constexpr int TipQRLevel = 49230;
inline constexpr int QuietZoneStandard = 49231;
inline constexpr int BarShowText = 49232;
inline constexpr int TipBarData = 49233;
inline constexpr int BarData = 49234;
inline constexpr int BarSymbology = 49235;
inline constexpr int BarLevel = 49236;
inline constexpr int BarQuietZone = 49237;
inline constexpr int BarFromExpression = 49238;
inline constexpr int BarRefused = 49239;
// Recent files and changes on disk take the last six numbers, 49240 to 49245.
inline constexpr int MenuRecent = 49240;
inline constexpr int RecentGone = 49241;
inline constexpr int ChangedOnDiskAndHere = 49242;
inline constexpr int ChangedOnDisk = 49243;
inline constexpr int RemovedFromDisk = 49244;
// The highest number in this list; 49246 to 49299, 54 numbers, remain in the range above it.
inline constexpr int RemovedFromDiskKept = 49245;
} // namespace text

// The text of that number, or the built-in one (UTF-8) when the table has none.
QString uiText(int id, const char* builtIn);
// The design unit's name ("毫米"...).
QString unitName(TKSUnitType unit);

} // namespace designer
