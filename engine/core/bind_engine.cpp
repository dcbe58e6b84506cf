// The engine's own bindings: report classes by name, geometry in screen
// pixels, text and picture members, page lookup, page events and constants.
#include "core/bind_engine.h"

#include "platform/diskpath.h"
#include "platform/error.h"
#include "scriptlib/bind_util.h"

#include "core/dbdataset.h"
#include "core/report.h"
#include "core/reportdataset.h"
#include "core/reportpage.h"
#include "objectmodel/reflection_strings.h"
#include "objects/band.h"
#include "objects/barcode.h"
#include "objects/calcmemo.h"
#include "objects/custompage.h"
#include "objects/memo.h"
#include "objects/picture.h"
#include "objects/shape.h"
#include "objects/subreport.h"
#include "platform/gbk.h"
#include "script/event.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace {

using namespace bind;

// Makes each listed report, band, page and view class known to scripts under the KS_Class unit,
// and the two dataset classes under KS_DataSet; where a third argument is given, scripts use that
// name instead of the class's own.
void registerClasses(TKSInterpreterAdapter& r)
{
    for (const objectmodel::ClassInfo* c :
         {&TKSView::staticClassInfo(), &TKSMemoView::staticClassInfo(), &TKSCalcMemoView::staticClassInfo(),
          &TKSReportView::staticClassInfo(),
          &TKSStretcheableView::staticClassInfo(), &TKSPictureView::staticClassInfo(),
          &TKSShapeView::staticClassInfo(), &TKSSubReportView::staticClassInfo(),
          &TKSBarCodeView::staticClassInfo(),
          &TKSCustomBandView::staticClassInfo(), &TKSBand::staticClassInfo(),
          &TKSBandReportTitle::staticClassInfo(), &TKSBandReportSummary::staticClassInfo(),
          &TKSBandPageHeader::staticClassInfo(), &TKSBandPageFooter::staticClassInfo(),
          &TKSBandColumnHeader::staticClassInfo(), &TKSBandColumnFooter::staticClassInfo(),
          &TKSBandHeader::staticClassInfo(), &TKSBandFooter::staticClassInfo(),
          &TKSBandMasterData::staticClassInfo(), &TKSBandDetailData::staticClassInfo(),
          &TKSBandGroupHeader::staticClassInfo(), &TKSBandGroupFooter::staticClassInfo(),
          &TKSBandOverlay::staticClassInfo(), &TKSBandCrossHeader::staticClassInfo(),
          &TKSBandCrossData::staticClassInfo(), &TKSBandCrossFooter::staticClassInfo(),
          &TKSCustomPage::staticClassInfo(), &TKSReportPage::staticClassInfo(),
          &TKSDialogPage::staticClassInfo(), &TKSReport::staticClassInfo()})
        r.RegisterHostClass("KS_Class", c);
    // Dialog pages hold the platform's own components and controls.
    r.RegisterHostClass("KS_Class", &objectmodel::Component::staticClassInfo(), "TKSDialogComponent");
    // Controls exist only in programs with windows, which register them before
    // the engine starts; looked up by name so that the core never links them.
    if (const objectmodel::ClassInfo* control = objectmodel::findClass("TControl"))
        r.RegisterHostClass("KS_Class", control, "TKSDialogControl");
    // Both the base dataset and the data-source dataset go into the separate KS_DataSet unit,
    // where registerConstants also puts the range constants that TKSDBDataset checks.
    r.RegisterHostClass("KS_DataSet", &TKSDataset::staticClassInfo());
    r.RegisterHostClass("KS_DataSet", &TKSDBDataset::staticClassInfo());
}

// Record navigation of a band's data source and of datasets.
void registerData(TKSInterpreterAdapter& r)
{
    using Move = void (TKSBandDataset::*)();
    // Pairs a script member name with a pointer to a TKSBandDataset member, so one table serves
    // both the band and the dataset bindings below.
    struct Step {
        const char* name;
        Move move;
    };
    // Last is not in the table: bands get no Last member, and datasets get theirs separately
    // below.
    const Step steps[] = {{"Next", &TKSBandDataset::Next}, {"Prior", &TKSBandDataset::Prior},
                          {"First", &TKSBandDataset::First}};
    ClassBinder band(r, TKSBand::staticClassInfo());
    // Each move becomes a zero-argument script member of a band that forwards to the band's
    // Dataset; a band whose Dataset is null ignores the call instead of failing.
    for (const Step& step : steps)
        band.get(step.name, 0, [move = step.move](Variant&, TKSInterpreterArgs& a) {
            if (TKSBandDataset* data = self<TKSBand>(a).Dataset)
                (data->*move)();
        });
    // Objects[i] takes one index argument and returns the i-th entry of BandObjects as a script
    // object; an index outside 0 to size-1, such as 3 on a band with three objects, raises a
    // RangeError whose message names the index.
    band.indexedGet("Objects", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const auto& objects = self<TKSBand>(a).BandObjects;
        const int i = integer(a, 0);
        if (i < 0 || i >= static_cast<int>(objects.size()))
            throw platform::RangeError("List index out of bounds (" + std::to_string(i) + ")");
        v = makeObjectValue(objects[static_cast<std::size_t>(i)]);
    });

    ClassBinder data(r, TKSDataset::staticClassInfo());
    // The same moves on datasets; the calls go through overridden members, so a TKSDBDataset also
    // moves its data source.
    for (const Step& step : steps)
        data.get(step.name, 0, [move = step.move](Variant&, TKSInterpreterArgs& a) {
            TKSBandDataset& d = self<TKSDataset>(a);
            (d.*move)();
        });
    // Each chained member returns its result as a Variant; FieldValue and the two field tests take
    // the field name as their one argument.
    data.get("Last", 0, [](Variant&, TKSInterpreterArgs& a) { self<TKSDataset>(a).Last(); })
        .get("Eof", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<TKSDataset>(a).Eof()); })
        .get("Active", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<TKSDataset>(a).Active()); })
        .get("RecordNo", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<TKSDataset>(a).RecordNo); })
        .get("FieldValue", 1,
             [](Variant& v, TKSInterpreterArgs& a) { v = self<TKSDataset>(a).GetFieldValue(text(a, 0)); })
        // Only a data source has binary fields; event-driven datasets deliver values.
        .get("IsBlobField", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // A dataset that is not a TKSDBDataset, a missing or inactive data source, or an
            // unknown field name all give false; the source is not opened here.
            auto* db = dynamic_cast<TKSDBDataset*>(&self<TKSDataset>(a));
            data::DataSet* source = db ? db->DataSet() : nullptr;
            const data::Field* field = source && source->active() ? source->findField(text(a, 0)) : nullptr;
            v = Variant(field && field->isBlob());
        })
        // A field the dataset leaves unassigned has no value either.
        .get("FieldIsNull", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // Null and empty Variants both count as null, so the test works the same for every
            // dataset type.
            const Variant value = self<TKSDataset>(a).GetFieldValue(text(a, 0));
            v = Variant(value.isNull() || value.isEmpty());
        });
}

// A page's background picture from a file, sized as the graphic asks; paper changes.
void registerPages(TKSInterpreterAdapter& r)
{
    ClassBinder(r, TKSReportPage::staticClassInfo())
        .get("LoadFromFile", 1, [](Variant&, TKSInterpreterArgs& a) {
            TKSReportPage& page = self<TKSReportPage>(a);
            const std::string path = text(a, 0);
            std::error_code error;
            // The old picture is dropped first, so an empty path or a file that is not there
            // leaves the page with no background instead of keeping the previous one.
            page.BackPicture.reset();
            // The error_code overload keeps is_regular_file from throwing on a bad path.
            if (path.empty() || !std::filesystem::is_regular_file(platform::diskPath(path), error))
                return;
            std::shared_ptr<graphics::Graphic> picture = graphics::Graphic::fromFile(path);
            // The size is converted to 96-per-inch screen pixels: a 300-pixel-wide image at 150
            // dots per inch gives 300 * 96 / 150 = 192, rounded to the nearest whole number.
            page.BackPictureWidth = static_cast<int>(std::lround(picture->width() * 96.0 / picture->dotsPerInchX()));
            page.BackPictureHeight =
                static_cast<int>(std::lround(picture->height() * 96.0 / picture->dotsPerInchY()));
            page.BackPicture = std::move(picture);
        })
        .get("ChangePaper", 5, [](Variant&, TKSInterpreterArgs& a) {
            // Arguments: size code, width, orientation, bin, height.
            self<TKSReportPage>(a).ChangePaper(integer(a, 0), integer(a, 1), integer(a, 4), integer(a, 3),
                                               integer(a, 2) == kspoLandscape ? kspoLandscape : kspoPortrait);
        });
}

// Adds script-side geometry, constructors, reset and picture handling to views, plus object lookup
// and Close on pages.
void registerMembers(TKSInterpreterAdapter& r)
{
    using Get = int (TKSView::*)() const;
    using Set = void (TKSView::*)(int);
    // Pairs a script property name with the view's getter and setter for it.
    struct Geometry {
        const char* name;
        Get get;
        Set set;
    };
    ClassBinder view(r, TKSView::staticClassInfo());
    // Each of spLeft, spTop, spWidth and spHeight becomes a readable and writable script property
    // that goes through the view's sp accessors; a value set from a script is converted with
    // toInteger.
    for (const Geometry& g : {Geometry{"spLeft", &TKSView::spLeft, &TKSView::SetspLeft},
                              Geometry{"spTop", &TKSView::spTop, &TKSView::SetspTop},
                              Geometry{"spWidth", &TKSView::spWidth, &TKSView::SetspWidth},
                              Geometry{"spHeight", &TKSView::spHeight, &TKSView::SetspHeight}}) {
        view.get(g.name, 0, [get = g.get](Variant& v, TKSInterpreterArgs& a) { v = Variant((self<TKSView>(a).*get)()); });
        view.set(g.name, [set = g.set](Variant& v, TKSInterpreterArgs& a) { (self<TKSView>(a).*set)(v.toInteger()); });
    }

    // Create is a zero-argument member that hands the script a new view built with the default
    // constructor; the barcode view gets the same below.
    ClassBinder(r, TKSMemoView::staticClassInfo()).get("Create", 0, [](Variant& v, TKSInterpreterArgs&) {
        v = makeObjectValue(new TKSMemoView);
    });
    ClassBinder(r, TKSBarCodeView::staticClassInfo()).get("Create", 0, [](Variant& v, TKSInterpreterArgs&) {
        v = makeObjectValue(new TKSBarCodeView);
    });
    ClassBinder(r, TKSCalcMemoView::staticClassInfo()).get("Reset", 0, [](Variant&, TKSInterpreterArgs& a) {
        self<TKSCalcMemoView>(a).Reset();
    });
    ClassBinder(r, TKSPictureView::staticClassInfo())
        .get("LoadFromFile", 1, [](Variant&, TKSInterpreterArgs& a) {
            TKSPictureView& picture = self<TKSPictureView>(a);
            const std::string path = text(a, 0);
            std::error_code error;
            // An empty path or a path that is not a regular file clears the picture instead of
            // raising an error.
            if (!path.empty() && std::filesystem::is_regular_file(platform::diskPath(path), error))
                picture.Picture = graphics::Graphic::fromFile(path);
            else
                picture.Picture.reset();
        })
        .get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
            TKSPictureView& target = self<TKSPictureView>(a);
            const TKSPictureView* source = objectArg<TKSPictureView>(a, 0);
            // Assigning a picture to itself does nothing.
            if (source == &target)
                return;
            // A source without a picture leaves the target without one.
            if (!source->Picture) {
                target.Picture.reset();
                return;
            }
            // The target gets a new Graphic of the same kind loaded from the source's bytes, so
            // the two views do not hold the same Graphic object.
            auto copy = std::make_unique<graphics::Graphic>(source->Picture->kind());
            copy->loadFromBytes(source->Picture->bytes());
            target.Picture = std::move(copy);
        });
    // FindObject takes a name and returns the page's FindObject result wrapped as a script object.
    ClassBinder(r, TKSCustomPage::staticClassInfo()).get("FindObject", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(self<TKSCustomPage>(a).FindObject(text(a, 0)));
    });
    // Dialog pages open no window here (they only fire OnActivate): nothing to close.
    ClassBinder(r, TKSDialogPage::staticClassInfo()).get("Close", 0, [](Variant&, TKSInterpreterArgs&) {});
}

// Page events carry only the page number; preview clicks carry a shift set.
void pageNumberEvent(TKSInterpreterEvent& event, objectmodel::Object*, objectmodel::EventArgs& args)
{
    // The argument list is rebuilt on every call: a single integer taken from the first event
    // argument, or 0 when the event brings none.
    event.args.clearCall();
    event.args.push(Variant(args.empty() ? 0 : args[0].toInteger()));
    event.call();
}

void previewClickEvent(TKSInterpreterEvent& event, objectmodel::Object* sender, objectmodel::EventArgs& args)
{
    // Padding to three arguments lets the code below read indexes 0 to 2 even when the sender
    // passed fewer; the added ones are default Variants.
    args.resize(std::max<std::size_t>(args.size(), 3));
    event.args.clearCall();
    event.args.push(makeObjectValue(sender));
    event.args.push(Variant(args[0].toInteger()));
    // The second event argument reaches the script as a set built from the bits of its integer.
    event.args.push(makeSetValue(uint32_t(args[1].toInteger())));
    event.args.push(Variant(args[2].toBool()));
    event.call();
    // Index 3 is the script's copy of the third event argument; reading it back after the call
    // hands a change made by the handler back to the sender.
    args[2] = Variant(event.args.values[3].toBool());
}

void registerConstants(TKSInterpreterAdapter& r)
{
    constexpr const char* unit = "KS_Class";
    constants(r, unit,
              {{"clWhite", 0xFFFFFF}, {"clBlack", 0},        {"clMaroon", 0x80},     {"clGreen", 0x8000},
               {"clOlive", 0x8080},   {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000},
               {"clGray", 0x808080},  {"clSilver", 0xC0C0C0}, {"clRed", 0xFF},       {"clLime", 0xFF00},
               {"clYellow", 0xFFFF},  {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
               {"clTransparent", 0x1FFFFFFF}});
    // System colours are numbered in list order with the top byte set: clScrollBar becomes
    // 0xFF000000, clBackground 0xFF000001, and so on up to clInfoBk.
    int systemIndex = 0;
    for (const char* name : {"clScrollBar", "clBackground", "clActiveCaption", "clInactiveCaption", "clMenu",
                             "clWindow", "clWindowFrame", "clMenuText", "clWindowText", "clCaptionText",
                             "clActiveBorder", "clInactiveBorder", "clAppWorkSpace", "clHighlight", "clHighlightText",
                             "clBtnFace", "clBtnShadow", "clGrayText", "clBtnText", "clInactiveCaptionText",
                             "clBtnHighlight", "cl3DDkShadow", "cl3DLight", "clInfoText", "clInfoBk"})
        r.RegisterConstant(unit, name, Variant(int(0xFF000000u | unsigned(systemIndex++))));
    // clNone is given the same value as clTransparent.
    constants(r, unit, {{"clNone", 0x1FFFFFFF}});
    constants(r, unit, {{"ksgtMemo", 0}, {"ksgtPicture", 1}, {"ksgtCalcMemo", 4}, {"ksgtBand", 5}, {"gtShape", 6},
                        {"ksgtAddIn", 100}});
    ordinals(r, unit, {"kspoPortrait", "kspoLandscape"});
    // Vertical and horizontal alignment share the numbers 0 to 2; kshTop alone takes 3.
    constants(r, unit, {{"ksvTop", 0}, {"ksvBottom", 2}, {"ksvCenter", 1}, {"kshLeft", 0}, {"kshCenter", 1},
                        {"kshRight", 2}, {"kshTop", 3}});
    ordinals(r, unit, {"ksdmDesigning", "ksdmPrinting", "ksdmPreviewing"});
    ordinals(r, unit, {"ksdmAll", "ksdmAfterCalcHeight", "ksdmPart"});
    ordinals(r, unit, {"ksppAll", "ksppOdd", "ksppEven"});
    ordinals(r, unit, {"kscdTopBottomLeftRight", "kscdLeftRightTopBottom"});
    ordinals(r, unit, {"ksdcSum", "ksdcCount", "ksdcAvg", "ksdcMax", "ksdcMin", "ksdcUser"});
    ordinals(r, unit, {"ksrtNone", "ksrt90", "ksrt180", "ksrt270", "ksrt360"});
    ordinals(r, unit, {"ksstNone", "ksstByWidth", "ksstByHeight"});
    ordinals(r, unit, {"ksReportPerReport", "ksPagePerPage"});
    ordinals(r, unit, {"ksbaNone", "ksbaLeft", "ksbaRight", "ksbaBottom", "ksbaTop", "ksbaCenter"});
    ordinals(r, unit, {"kssmAlways", "kssmNever", "kssmWhenOverlapped"});
    ordinals(r, unit, {"ksstFixed", "ksstChild"});
    ordinals(r, unit, {"ksskRectangle", "ksskRoundRectangle", "ksskEllipse", "ksskTriangle", "ksskDiagonal1",
                       "ksskDiagonal2", "ksskSquare", "ksskRoundSquare", "ksskCircle", "ksHorLine", "ksRightAndLeft",
                       "ksTopAndBottom", "ksVertLine"});
    ordinals(r, unit, {"ksbcQRCode", "ksbcCode128", "ksbcEAN13", "ksbcEAN8", "ksbcUPCA", "ksbcCode39",
                       "ksbcDataMatrix", "ksbcPDF417"});
    ordinals(r, unit, {"ksqlL", "ksqlM", "ksqlQ", "ksqlH"});
    // Unit constants go into KS_Common, unlike the rest, which go into KS_Class or KS_DataSet.
    ordinals(r, "KS_Common", {"ksutScreenPixels", "ksutInches", "ksutMillimeters", "ksutMMThousandths"});
    ordinals(r, unit, {"ksptMetafile", "ksptBitmap"});
    ordinals(r, unit, {"kspsPicture", "kspsFileName"});
    ordinals(r, unit, {"ksbtReportTitle", "ksbtReportSummary", "ksbtPageHeader", "ksbtPageFooter", "ksbtHeader",
                       "ksbtFooter", "ksbtMasterData", "ksbtDetailData", "ksbtOverlay", "ksbtColumnHeader",
                       "ksbtColumnFooter", "ksbtGroupHeader", "ksbtGroupFooter", "ksbtCrossHeader", "ksbtCrossData",
                       "ksbtCrossFooter", "ksbtChild", "ksbtNone"});
    // The range start and range end names that TKSDBDataset compares RangeBegin and RangeEnd with.
    ordinals(r, "KS_DataSet", {"ksrbFirst", "ksrbCurrent"});
    ordinals(r, "KS_DataSet", {"ksreLast", "ksreCurrent", "ksreCount"});
}

} // namespace

// Classes are registered first, then the member, data and page bindings that attach to them, then
// the three event handlers and the constants.
void registerEngineBindings(TKSInterpreterAdapter& registry)
{
    registerClasses(registry);
    registerMembers(registry);
    registerData(registry);
    registerPages(registry);
    // Both page events share the handler that passes only the page number.
    registry.RegisterEventHandler("KS_Class", "TKSBeginPageEvent", pageNumberEvent);
    registry.RegisterEventHandler("KS_Class", "TKSEndPageEvent", pageNumberEvent);
    registry.RegisterEventHandler("KS_Class", "TKSPreviewClickEvent", previewClickEvent);
    registerConstants(registry);
}
