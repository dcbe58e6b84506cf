// TKSCalcMemoView: a text object that computes one value over the rows of a
// data band (sum, count, average, maximum, minimum or a formula), with a row
// filter, distinct counting, group and print resets, money spelling, and the
// value store that lets a two-pass report show a total before its rows.
#pragma once

#include "objects/memo.h"

#include <cstdint>
#include <string>
#include <vector>

class TKSCalcMemoView;
class TKSCustomBandView;

enum TKSDBCalcType : std::uint8_t { ksdcSum, ksdcCount, ksdcAvg, ksdcMax, ksdcMin, ksdcUser };

class TKSCalcOptions : public objectmodel::Persistent {
public:
    TK_CLASS_INFO
    explicit TKSCalcOptions(TKSCalcMemoView* owner = nullptr) : Owner(owner) {}

    TKSCalcMemoView* Owner;  // not owned
    TKSDBCalcType CalcType = ksdcSum;
    std::string AggrBandName;
    bool ResetAfterPrint = true;
    std::string Filter;
    std::string IntalizeValue;
    std::string AggregateValue;
    std::string ResetGroupName;

    void assign(const objectmodel::Persistent& source) override;
};

class TKSCalcMemoView : public TKSCustomMemoView {
public:
    TK_CLASS_INFO
    static constexpr int kPartVersion = 2;

    TKSCalcMemoView();

    // --- Run-time state
    int StoreIndex = 0;
    std::vector<std::string> ValueStore;
    std::string ConvertedFilter;
    bool Initialised = false;
    double Value = 0;
    std::int64_t CurrencyValue = 0;  // ten-thousandths
    double AverageTotal = 0;
    int AverageCount = 0;
    std::string ValueExpression;     // "[" + the first bracket's expression + "]"
    TKSCalcOptions CalcOptions{this};
    TKSCustomBandView* ResetBand = nullptr;  // not owned
    values::Variant LastMasterValue;
    double LastCalcValue = 0;

    const std::string& ResultExpression() const { return resultExpression_; }
    // While the report builds (or previews) the converted form is kept.
    void SetResultExpression(std::string text);
    void SetCalcOptions(const TKSCalcOptions& options) { CalcOptions.assign(options); }

    // --- The calculation (the page builder calls these at the named points)
    // Once per run: the text object's preparation; the value starts again.
    void Prepare() override;
    // Before each pass.
    void PreparePass();
    // A row of data band `band` printed (visible or not).
    void CalcRow(const TKSCustomBandView& band);
    // A step of the two-pass value store: recording (the builder recalculating
    // a band in the first pass) or not (every print).
    void StoreStep(bool recording);
    // A print in the first pass that writes nothing: the store step and the
    // reset after print.
    void CountPrint();
    // The value now: a value stored in the first pass, else the one computed.
    double CurrentValue() const;
    // Clears the accumulated value (script "Reset").
    void Reset();

    void PlaceOnEndPage(streams::Stream& s) override;
    void ExpandMemo() override;
    bool GetPropValue(std::string_view name, const TKSPropArgs& args, values::Variant& value) override;
    void LoadFromStream(streams::Stream& s) override;
    void SaveToStream(streams::Stream& s) override;

private:
    void startValue();
    double numberOf(const values::Variant& raw) const;
    void accumulate(double v);
    values::Variant evaluate(const std::string& converted);
    // The value printed: ResultExpression's, else the computed one.
    values::Variant result();
    // r's text under the object's format (or an inline one), zeros hidden,
    // in capital money numerals with OutBigNum.
    std::string formatted(const values::Variant& r, std::string_view formatText, bool inlineFormat);

    std::string resultExpression_;
    bool resultConverted_ = false;
    std::string convertedValue_;  // ValueExpression converted
    values::Variant lastRaw_;   // distinct counting: the last counted value
};

// Registers TKSCalcMemoView with the object factory for type code 4.
void RegisterCalcMemoView();
