// TPoint and TRect: record layouts, the functions that make them and the
// computed TopLeft / BottomRight members.
#include "scriptlib/bind_geometry.h"

#include "platform/gbk.h"
#include "script/array.h"
#include "script/memory_budget.h"
#include "script/record.h"
#include "scriptlib/bind_util.h"

#include <span>

namespace {

using namespace bind;

// Field indices of a TRect record, matching the order in which registerGeometry registers Left,
// Top, Right and Bottom.
enum { fLeft, fTop, fRight, fBottom };

// Creates an instance of a registered record type through the global adapter and fills its fields
// in order from the list. The type must already be registered, which registerGeometry does, or
// EKSHostError is raised.
Variant makeRecord(const char* type, std::initializer_list<int> fields)
{
    Variant value;
    if (!TKSInterpreterAdapter::global().createRecord(type, value))
        throw EKSHostError(std::string("Record type ") + type + " not registered");
    TKSInterpreterRecHolder* record = recordOf(value);
    std::size_t i = 0;
    for (int field : fields)
        record->setField(i++, Variant(field));
    return value;
}

// Rejects non-records, records of another type name (compared with platform::sameName), and
// records with fewer than the required fields, all with one "Incompatible types" message.
const TKSInterpreterRecHolder& recordArg(const Variant& value, const char* type, std::size_t fields)
{
    const TKSInterpreterRecHolder* record = recordOf(value);
    if (!record || !platform::sameName(record->type().name, type) || record->type().fields.size() < fields)
        throw EKSHostError(std::string("Incompatible types: ") + type + " expected");
    return *record;
}

} // namespace

Variant makePointRecord(graphics::Point p) { return makeRecord("TPoint", {p.x, p.y}); }

Variant makeRectRecord(const graphics::Rect& r) { return makeRecord("TRect", {r.left, r.top, r.right, r.bottom}); }

graphics::Point pointOf(const Variant& value)
{
    const TKSInterpreterRecHolder& r = recordArg(value, "TPoint", 2);
    return {r.field(0).toInteger(), r.field(1).toInteger()};
}

graphics::Rect rectOf(const Variant& value)
{
    const TKSInterpreterRecHolder& r = recordArg(value, "TRect", 4);
    return {r.field(fLeft).toInteger(), r.field(fTop).toInteger(), r.field(fRight).toInteger(),
            r.field(fBottom).toInteger()};
}

// Accepts a script array object, an array value, or a single TPoint, which becomes a one-point
// list.
std::vector<graphics::Point> pointsOf(const Variant& value)
{
    // The copy is asked of the script memory budget like the array itself.
    auto reserve = [](std::vector<graphics::Point>& points, std::int64_t count) {
        // The byte size is charged to the script memory budget before the vector reserves it, so
        // an oversized array fails there.
        scriptmemory::require(count * std::int64_t(sizeof(graphics::Point)));
        points.reserve(std::size_t(count));
    };
    std::vector<graphics::Point> points;
    if (const TKSScriptArray* array = arrayOf(value)) {
        if (array->dimensions() != 1)
            throw EKSHostError("Sorry.For one-dimensional arrays only.");
        reserve(points, std::int64_t(array->count()));
        for (std::size_t i = 0; i < array->count(); ++i)
            points.push_back(pointOf(array->at(i)));
        return points;
    }
    if (!value.isArray())
        return {pointOf(value)};
    if (value.dimCount() != 1)
        throw EKSHostError("Sorry.For one-dimensional arrays only.");
    const values::ArrayBound b = value.bounds(1);
    // Computed in 64 bits and clamped at 0, so empty bounds (high below low) reserve nothing and
    // high - low + 1 cannot overflow.
    reserve(points, std::max<std::int64_t>(0, std::int64_t(b.high) - b.low + 1));
    for (int i = b.low; i <= b.high; ++i)
        points.push_back(pointOf(value.at(std::span<const int>(&i, 1))));
    return points;
}

void registerGeometry(TKSInterpreterAdapter& r, const char* unit)
{
    r.RegisterHostUnit(unit);
    // Each field occupies 4 bytes at offsets 0, 4, and so on, so the record sizes are 8 and 16.
    r.RegisterRecord(unit, "TPoint", {{"X", -1, 0, 3, nullptr}, {"Y", -1, 4, 3, nullptr}}, 8);
    r.RegisterRecord(unit, "TRect",
                     {{"Left", -1, 0, 3, nullptr}, {"Top", -1, 4, 3, nullptr}, {"Right", -1, 8, 3, nullptr},
                      {"Bottom", -1, 12, 3, nullptr}},
                     16);
    struct Corner {
        const char* name;
        int x, y;
    };
    // TopLeft reads and writes Left and Top, and BottomRight reads and writes Right and Bottom, as
    // a TPoint.
    for (Corner c : {Corner{"TopLeft", fLeft, fTop}, Corner{"BottomRight", fRight, fBottom}}) {
        r.RegisterRecordGetter(unit, "TRect", c.name, 0, {}, [c](Variant& v, TKSInterpreterArgs& a) {
            // a.object is the TRect whose member is being read, and the getter returns a fresh
            // TPoint.
            const TKSInterpreterRecHolder& rect = recordArg(a.object, "TRect", 4);
            v = makePointRecord({rect.field(std::size_t(c.x)).toInteger(), rect.field(std::size_t(c.y)).toInteger()});
        });
        r.RegisterRecordSetter(unit, "TRect", c.name, 0, {}, [c](Variant& v, TKSInterpreterArgs& a) {
            // The type is checked first so that a wrong object is rejected before either field is
            // written.
            recordArg(a.object, "TRect", 4);
            const graphics::Point p = pointOf(v);
            TKSInterpreterRecHolder* rect = recordOf(a.object);
            rect->setField(std::size_t(c.x), Variant(p.x));
            rect->setField(std::size_t(c.y), Variant(p.y));
        });
    }
    function(r, unit, "Point", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = makePointRecord({integer(a, 0), integer(a, 1)});
    });
    function(r, unit, "Rect", 4, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeRectRecord({integer(a, 0), integer(a, 1), integer(a, 2), integer(a, 3)});
    });
    // Bounds: left, top, width, height.
    function(r, unit, "Bounds", 4, [](Variant& v, TKSInterpreterArgs& a) {
        // For example, Bounds(10, 20, 100, 50) gives Rect(10, 20, 110, 70).
        const int left = integer(a, 0), top = integer(a, 1);
        v = makeRectRecord({left, top, left + integer(a, 2), top + integer(a, 3)});
    });
}
