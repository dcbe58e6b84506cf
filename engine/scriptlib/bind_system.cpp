// Bindings of group System: TObject's class queries, the variant and script
// array functions, string and arithmetic routines, and the variant type codes.
#include "script/memory_budget.h"
#include "scriptlib/bind_util.h"
#include "scriptlib/bindings.h"

#include "platform/gbk.h"
#include "script/array.h"
#include "script/error.h"

#include <chrono>
#include <cmath>
#include <random>

namespace {

using namespace bind;

constexpr const char* kUnit = "System";
// 16 << 20 caps script and variant arrays at 16,777,216 elements.
constexpr std::size_t kMaxArrayElements = 16u << 20;

[[noreturn]] void oneDimensionalOnly() { throw EKSHostError("Sorry. For one-dimensional arrays only."); }
[[noreturn]] void invalidFloatOperation() { throw EKSHostError("Invalid floating point operation"); }

// Returns null for anything that is not a script array, so callers can try other kinds; a script
// array with more than one dimension throws instead.
TKSScriptArray* scriptArray(const Variant& v)
{
    TKSScriptArray* array = arrayOf(v);
    if (array && array->dimensions() != 1)
        oneDimensionalOnly();
    return array;
}

// Bounds of the first dimension of a variant array (one dimension only).
values::ArrayBound variantArrayBounds(const Variant& v)
{
    // Anything but a one-dimensional variant array throws; the bounds of dimension 1 come back as
    // low and high.
    if (v.dimCount() != 1)
        oneDimensionalOnly();
    return v.bounds(1);
}

Variant integerOrInt64(long long n)
{
    // Values that fit 32 bits stay Integer: 5 gives Integer 5, while 3000000000 gives an Int64
    // variant.
    if (n >= INT32_MIN && n <= INT32_MAX)
        return Variant(int(n));
    return Variant(n);
}

std::mt19937& randomEngine()
{
    // The fixed seed makes Random give the same sequence on every run until Randomize reseeds; the
    // one engine is shared by every call.
    static std::mt19937 engine(12345u);
    return engine;
}

// --- TObject -------------------------------------------------------------------

void registerObject(TKSInterpreterAdapter& r)
{
    ClassBinder(r, objectmodel::Object::staticClassInfo())
        .get("ClassType", 0, [](Variant& v, TKSInterpreterArgs& a) {
            v = makeClassValue(&self<objectmodel::Object>(a).classInfo());
        })
        .get("ClassName", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<objectmodel::Object>(a).className()); })
        .get("ClassNameIs", 1, [](Variant& v, TKSInterpreterArgs& a) {
            v = Variant(platform::sameName(self<objectmodel::Object>(a).className(), text(a, 0)));
        })
        .get("ClassParent", 0, [](Variant& v, TKSInterpreterArgs& a) {
            const objectmodel::ClassInfo* parent = self<objectmodel::Object>(a).classInfo().parent();
            // The root class has no parent and answers a pointer value of 0.
            v = parent ? makeClassValue(parent) : makePointerValue(0);
        })
        .get("ClassInfo", 0, [](Variant& v, TKSInterpreterArgs& a) {
            // The class info's address is handed out as a plain pointer number.
            v = makePointerValue(reinterpret_cast<std::intptr_t>(&self<objectmodel::Object>(a).classInfo()));
        })
        .get("InheritsFrom", 1, [](Variant& v, TKSInterpreterArgs& a) {
            const objectmodel::ClassInfo* other = classOf(a.arg(0));
            // An argument that is not a class reference answers False rather than raising an
            // error.
            v = Variant(other && self<objectmodel::Object>(a).classInfo().inheritsFrom(*other));
        })
        // On an instance or a class reference alike.
        .get("InstanceSize", 0, [](Variant& v, TKSInterpreterArgs& a) {
            // A class reference is asked directly; otherwise the instance's own class answers.
            const objectmodel::ClassInfo* c = classOf(a.object);
            v = Variant(int((c ? *c : self<objectmodel::Object>(a).classInfo()).instanceSize()));
        });
}

// Reference-counted objects exist only as a class name here: no script
// object is counted (interface references are COM's).
class InterfacedObject : public objectmodel::Object {
public:
    // The class exists only to carry class info; it has no members of its own.
    TK_CLASS_INFO
};

const objectmodel::ClassInfo& InterfacedObject::staticClassInfo()
{
    // noFactory keeps scripts from creating it from its class.
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<InterfacedObject>("TInterfacedObject", &objectmodel::Object::staticClassInfo())
            .noFactory();
    return info;
}

void registerInterfacedObject(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, InterfacedObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    b.unavailable("RefCount", 0, why::kCom);
}

// --- Arrays and strings ---------------------------------------------------------

void length(Variant& v, TKSInterpreterArgs& a)
{
    // Script arrays answer their element count, variant arrays high minus low plus one (never
    // below 0), and anything else the length in bytes of its string form.
    const Variant& x = a.arg(0);
    if (TKSScriptArray* array = scriptArray(x))
        v = Variant(int(array->count()));
    else if (x.isArray())
        v = Variant(std::max(0, variantArrayBounds(x).high - variantArrayBounds(x).low + 1));
    else
        v = Variant(int(x.toString().size()));
}

void lowOrHigh(Variant& v, TKSInterpreterArgs& a, bool high)
{
    // For a string, Low is always 1 and High its byte length, e.g. 'abc' gives 1 and 3.
    const Variant& x = a.arg(0);
    if (TKSScriptArray* array = scriptArray(x))
        v = Variant(high ? array->high(0) : array->low(0));
    else if (x.isArray())
        v = Variant(high ? variantArrayBounds(x).high : variantArrayBounds(x).low);
    else
        v = Variant(high ? int(x.toString().size()) : 1);
}

void setLength(Variant&, TKSInterpreterArgs& a)
{
    // A negative count is taken as 0.
    const int count = std::max(0, integer(a, 1));
    if (TKSScriptArray* array = arrayOf(a.arg(0))) {
        if (std::size_t(count) > kMaxArrayElements)
            throw EKSHostError("Out of memory");
        // resize works on the array the argument refers to, so no write-back is needed, unlike the
        // string path.
        array->resize(std::size_t(count));  // shared storage: the variable sees it
        return;
    }
    if (a.arg(0).isArray())
        throw EKSHostError("Sorry. Dynamic arrays support is made for one-dimensional arrays only.");
    std::string s = text(a, 0);
    // Only growth is charged to the script memory budget; shrinking passes a negative amount.
    scriptmemory::require(std::int64_t(count) - std::int64_t(s.size()));
    // New characters are spaces: SetLength(s, 4) on 'ab' gives 'ab  '.
    s.resize(std::size_t(count), ' ');
    setVar(a, 0, Variant(std::move(s)));
}

// The array offset of a script index (the array's own low bound counts).
std::size_t arrayOffset(TKSScriptArray& array, int index)
{
    // With a low bound of 1, index 3 gives offset 2; index 0 gives -1 and raises a range error.
    const long long offset = (long long)index - array.low(0);
    if (offset < 0)
        throw platform::RangeError("Index out of bounds");
    return std::size_t(offset);
}

TKSScriptArray& requiredArray(const Variant& v)
{
    TKSScriptArray* array = scriptArray(v);
    if (!array)
        throw EKSHostError("Array expected");
    return *array;
}

// Copy(S, Index, Count) with the 1-based index clipped as the runtime does.
std::string copyText(const std::string& s, int index, int count)
{
    // Copy('hello', 0, 3) clips the index to 1 and gives 'hel'; Copy('hello', 4, 10) gives 'lo'
    // because substr stops at the end; an index past the end gives ''.
    if (index < 1)
        index = 1;
    if (count <= 0 || std::size_t(index) > s.size())
        return {};
    return s.substr(std::size_t(index) - 1, std::size_t(count));
}

void registerStrings(TKSInterpreterAdapter& r)
{
    function(r, kUnit, "Length", 1, length);
    function(r, kUnit, "Low", 1, [](Variant& v, TKSInterpreterArgs& a) { lowOrHigh(v, a, false); });
    function(r, kUnit, "High", 1, [](Variant& v, TKSInterpreterArgs& a) { lowOrHigh(v, a, true); });
    function(r, kUnit, "SetLength", 2, setLength, {kstype::VarParam, 3});
    function(r, kUnit, "DeleteFromArray", 2, [](Variant&, TKSInterpreterArgs& a) {
        TKSScriptArray& array = requiredArray(a.arg(0));
        array.erase(arrayOffset(array, integer(a, 1)));
    });
    function(r, kUnit, "InsertIntoArray", 3, [](Variant&, TKSInterpreterArgs& a) {
        TKSScriptArray& array = requiredArray(a.arg(0));
        array.insert(arrayOffset(array, integer(a, 1)), a.arg(2));
    });
    function(r, kUnit, "Copy", 3, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(copyText(text(a, 0), integer(a, 1), integer(a, 2)));
    });
    function(r, kUnit, "Pos", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string sub = text(a, 0), s = text(a, 1);
        // An empty search string answers 0; otherwise the first match is returned 1-based:
        // Pos('lo', 'hello') gives 4.
        const std::size_t at = sub.empty() ? std::string::npos : s.find(sub);
        v = Variant(at == std::string::npos ? 0 : int(at) + 1);
    });
    function(r, kUnit, "Delete", 3, [](Variant&, TKSInterpreterArgs& a) {
        std::string s = text(a, 0);
        const int index = integer(a, 1), count = integer(a, 2);
        // An index outside 1..length or a count of 0 or less leaves the text unchanged, though it
        // is still written back to the variable.
        if (index >= 1 && std::size_t(index) <= s.size() && count > 0)
            s.erase(std::size_t(index) - 1, std::size_t(count));
        setVar(a, 0, Variant(std::move(s)));
    }, {kstype::VarParam | 256, 3, 3});
    function(r, kUnit, "Insert", 3, [](Variant&, TKSInterpreterArgs& a) {
        std::string s = text(a, 1);
        // Insert('X', 'abc', 10) clamps the index to 4 and appends, giving 'abcX'; an index of 0
        // or less inserts at the front.
        const int index = std::clamp(integer(a, 2), 1, int(s.size()) + 1);
        s.insert(std::size_t(index) - 1, text(a, 0));
        setVar(a, 1, Variant(std::move(s)));
    }, {256, kstype::VarParam | 256, 3});
    function(r, kUnit, "ord", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const Variant& x = a.arg(0);
        // A string answers its first byte as 0..255 (0 when empty); a Boolean answers 1 or 0;
        // anything else its integer value.
        if (x.isString())
            v = Variant(x.stringValue().empty() ? 0 : int(static_cast<unsigned char>(x.stringValue()[0])));
        else if (x.isBoolean())
            v = Variant(x.toBool() ? 1 : 0);
        else
            v = Variant(x.toInteger());
    });
    function(r, kUnit, "Chr", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Only the low eight bits are kept: Chr(321) gives the character of code 65.
        v = Variant(std::string(1, char(static_cast<unsigned char>(integer(a, 0)))));
    });
    function(r, kUnit, "UpCase", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Only the first character is returned, and only ASCII a..z change: UpCase('abc') gives
        // 'A'.
        std::string s = text(a, 0).substr(0, 1);
        if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
            s[0] = char(s[0] - 'a' + 'A');
        v = Variant(std::move(s));
    });
}

// --- Arithmetic -----------------------------------------------------------------

template <double (*F)(double)> void mathFunction(Variant& v, TKSInterpreterArgs& a) { v = Variant(F(number(a, 0))); }

void registerArithmetic(TKSInterpreterAdapter& r)
{
    function(r, kUnit, "Abs", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const Variant& x = a.arg(0);
        // Integers stay integers: Abs(-2147483648) leaves the 32-bit range and comes back as an
        // Int64 of 2147483648.
        v = x.isInteger() ? integerOrInt64(std::llabs(x.toInt64())) : Variant(std::fabs(x.toDouble()));
    });
    function(r, kUnit, "Sqr", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const Variant& x = a.arg(0);
        // An integer argument is squared by Variant multiplication; any other is squared as a
        // double.
        v = x.isInteger() ? x * x : Variant(x.toDouble() * x.toDouble());
    });
    function(r, kUnit, "Round", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Round(2.5) gives 2 and Round(3.5) gives 4; 9.2e18 stays under the Int64 limit, so the
        // cast below is defined.
        const double x = std::nearbyint(number(a, 0));  // ties to even, as the runtime rounds
        if (!std::isfinite(x) || std::fabs(x) > 9.2e18)
            invalidFloatOperation();
        v = integerOrInt64((long long)x);
    });
    function(r, kUnit, "Trunc", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Trunc drops the fraction toward zero: -2.7 gives -2; non-finite or huge values raise the
        // same error as Round.
        const double x = std::trunc(number(a, 0));
        if (!std::isfinite(x) || std::fabs(x) > 9.2e18)
            invalidFloatOperation();
        v = integerOrInt64((long long)x);
    });
    function(r, kUnit, "Sqrt", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Negative arguments raise the floating-point error before sqrt is reached; Ln below
        // likewise refuses 0 and negatives.
        if (number(a, 0) < 0)
            invalidFloatOperation();
        v = Variant(std::sqrt(number(a, 0)));
    });
    function(r, kUnit, "Ln", 1, [](Variant& v, TKSInterpreterArgs& a) {
        if (number(a, 0) <= 0)
            invalidFloatOperation();
        v = Variant(std::log(number(a, 0)));
    });
    function(r, kUnit, "Exp", 1, mathFunction<std::exp>);
    function(r, kUnit, "Sin", 1, mathFunction<std::sin>);
    function(r, kUnit, "Cos", 1, mathFunction<std::cos>);
    function(r, kUnit, "Tan", 1, mathFunction<std::tan>);
    function(r, kUnit, "ArcTan", 1, mathFunction<std::atan>);
    function(r, kUnit, "Randomize", 0, [](Variant&, TKSInterpreterArgs&) {
        // The seed is the steady clock's tick count cut to an unsigned value.
        randomEngine().seed(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    });
    function(r, kUnit, "Random", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const int range = integer(a, 0);
        // Random(n) answers 0 through n-1; n of 0 or below always answers 0.
        v = Variant(range <= 0 ? 0 : int(std::uniform_int_distribution<int>(0, range - 1)(randomEngine())));
    });
    function(r, kUnit, "ParamCount", 0, [](Variant& v, TKSInterpreterArgs&) {
        // The first entry is not counted, being what ParamStr(0) reads.
        v = Variant(ScriptParams().empty() ? 0 : int(ScriptParams().size()) - 1);
    });
    function(r, kUnit, "ParamStr", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const int i = integer(a, 0);
        // Indexes outside the list answer an empty string.
        v = Variant(i >= 0 && std::size_t(i) < ScriptParams().size() ? ScriptParams()[std::size_t(i)] : std::string());
    });
}

// --- Variants -------------------------------------------------------------------

Variant createVariantArray(const Variant& boundsList, int elementType)
{
    // The bounds arrive as one flat list of low, high pairs, e.g. [0, 9, 1, 3] for two dimensions.
    if (!boundsList.isArray() || boundsList.dimCount() != 1)
        throw EKSHostError("Error creating variant array");
    const values::ArrayBound b = boundsList.bounds(1);
    const int values = b.high - b.low + 1;
    // The list needs an even number of values from 2 to 128, giving one to 64 dimensions.
    if (values < 2 || values % 2 != 0 || values / 2 > 64)
        throw EKSHostError("Error creating variant array");
    std::vector<values::ArrayBound> bounds;
    std::size_t total = 1;
    for (int i = b.low; i <= b.high; i += 2) {
        const int j = i + 1;
        values::ArrayBound dim{boundsList.at(std::span<const int>(&i, 1)).toInteger(),
                                 boundsList.at(std::span<const int>(&j, 1)).toInteger()};
        const long long size = (long long)dim.high - dim.low + 1;
        // The check divides before multiplying, so the running total cannot overflow; [0, 9, 1, 3]
        // gives 10 * 3 = 30 elements.
        if (size < 0 || (size > 0 && total > kMaxArrayElements / std::size_t(size)))
            throw EKSHostError("Error creating variant array");
        // A dimension with high one below low is allowed and counted as 1 in the total.
        total *= std::size_t(std::max(1LL, size));
        bounds.push_back(dim);
    }
    scriptmemory::require(std::int64_t(total * sizeof(Variant)));  // the elements count while the array lives
    // Only the element type bits are kept from the type code, so flags like varArray are dropped.
    return Variant::array(std::move(bounds), VarType(elementType & values::varTypeMask));
}

void registerVariants(TKSInterpreterAdapter& r)
{
    function(r, kUnit, "VarType", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(a.arg(0).type())); });
    function(r, kUnit, "VarAsType", 2, [](Variant& v, TKSInterpreterArgs& a) {
        // The target type code is taken as given and the conversion is left to castTo.
        v = a.arg(0).castTo(VarType(integer(a, 1)));
    });
    function(r, kUnit, "VarIsEmpty", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(a.arg(0).isEmpty()); });
    function(r, kUnit, "VarIsNull", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(a.arg(0).isNull()); });
    function(r, kUnit, "VarIsArray", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(a.arg(0).isArray()); });
    function(r, kUnit, "VarToStr", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Null turns into the empty string rather than being converted.
        v = Variant(a.arg(0).isNull() ? std::string() : a.arg(0).toString());
    });
    function(r, kUnit, "VarFromDateTime", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant::fromDate(a.arg(0).toDate());
    });
    function(r, kUnit, "VarToDateTime", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant::fromDate(a.arg(0).toDate());
    });
    function(r, kUnit, "VarArrayCreate", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = createVariantArray(a.arg(0), integer(a, 1));
    });
    function(r, kUnit, "VarArrayOf", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // An array argument comes back as it is; any other value becomes a one-element array.
        v = a.arg(0).isArray() ? a.arg(0) : Variant::arrayOf({a.arg(0)});
    });
    function(r, kUnit, "VarArrayDimCount", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Non-arrays answer 0 dimensions rather than an error.
        v = Variant(a.arg(0).isArray() ? a.arg(0).dimCount() : 0);
    });
    function(r, kUnit, "VarArrayLowBound", 2, [](Variant& v, TKSInterpreterArgs& a) {
        // The dimension number is passed to bounds as given.
        v = Variant(a.arg(0).bounds(integer(a, 1)).low);
    });
    function(r, kUnit, "VarArrayHighBound", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(a.arg(0).bounds(integer(a, 1)).high);
    });
    // The string type code is registered under this spelling.
    constants(r, "cSystem",
              {{"varEmpty", 0x0000},    {"varSmallint", 0x0002}, {"varInteger", 0x0003}, {"varSingle", 0x0004},
               {"varCurrency", 0x0006}, {"varDouble", 0x0005},   {"varDate", 0x0007},    {"varOleStr", 0x0008},
               {"varDispatch", 0x0009}, {"varError", 0x000A},    {"varBoolean", 0x000B}, {"varVariant", 0x000C},
               {"varUnknown", 0x000D},  {"varByte", 0x0011},     {"varStrArg", 0x0048},  {"varSrting", 0x0100},
               {"varAny", 0x0101},      {"varTypeMask", 0x0FFF}, {"varArray", 0x2000},   {"varByRef", 0x4000},
               {"varShortInt", 0x0010}, {"varWord", 0x0012},     {"varLongWord", 0x0013}, {"varInt64", 0x0014}});
}

} // namespace

void registerSystemBindings(TKSInterpreterAdapter& registry)
{
    registerObject(registry);
    registerInterfacedObject(registry);
    registerStrings(registry);
    registerArithmetic(registry);
    registerVariants(registry);
    // Raw memory copies: scripts hold no memory of their own to copy.
    unavailableFunction(registry, kUnit, "Move", 3, why::kRawMemory);
}
