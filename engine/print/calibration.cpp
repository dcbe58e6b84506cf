// Per-printer calibration in the settings store, one key per queue under
// "Tabellomatics\PrinterCalibration".
#include "print/calibration.h"

#include "platform/settings.h"
#include "print/printerlist.h"

#include <cstdlib>

namespace {

// The trailing backslash lets CalibrationKey append the queue name directly as one subkey below
// this root.
constexpr std::string_view kCalibrationRoot = "Tabellomatics\\PrinterCalibration\\";

bool inBounds(const TKSPrinterCalibration& c)
{
    // All four bounds must hold; offsets may be negative, since only their magnitude is limited.
    return c.Scale >= kMinPrintScale && c.Scale <= kMaxPrintScale && std::abs(c.umOffsetTop) <= kMaxCalibrationOffsetUm
           && std::abs(c.umOffsetLeft) <= kMaxCalibrationOffsetUm;
}

} // namespace

std::string CalibrationKey(std::string_view queueId)
{
    // A backslash would open another key level.
    std::string key(kCalibrationRoot);
    // For example, a queue named "\\srv\laser" becomes the single subkey "//srv/laser".
    for (char c : queueId)
        key += c == '\\' ? '/' : c;
    return key;
}

TKSPrinterCalibration LoadPrinterCalibration(std::string_view queueId)
{
    // An empty name returns the neutral calibration without opening the store.
    if (queueId.empty())
        return {};
    const platform::Settings store = platform::Settings::userStore();
    const std::string key = CalibrationKey(queueId);
    // A missing key gives the neutral calibration directly instead of three default reads.
    if (!store.keyExists(key))
        return {};
    TKSPrinterCalibration c;
    c.umOffsetTop = store.readInteger(key, "umOffsetTop", 0);
    c.umOffsetLeft = store.readInteger(key, "umOffsetLeft", 0);
    c.Scale = store.readInteger(key, "Scale", 100);
    // One out-of-bounds value discards all three stored values, not only the bad one.
    return inBounds(c) ? c : TKSPrinterCalibration{};
}

void SavePrinterCalibration(std::string_view queueId, const TKSPrinterCalibration& calibration)
{
    // Rejected input changes nothing, so an entry stored earlier stays as it was.
    if (queueId.empty() || !inBounds(calibration))
        return;
    platform::Settings store = platform::Settings::userStore();
    const std::string key = CalibrationKey(queueId);
    // The neutral calibration equals a default-constructed one, and Load returns that same value
    // for a missing key, so deleting the key loses nothing.
    if (calibration == TKSPrinterCalibration{}) {
        store.deleteKey(key);
        return;
    }
    store.writeInteger(key, "umOffsetTop", calibration.umOffsetTop);
    store.writeInteger(key, "umOffsetLeft", calibration.umOffsetLeft);
    store.writeInteger(key, "Scale", calibration.Scale);
    store.flush();
}

std::string CalibrationQueueOf(int printerIndex)
{
    // A null entry, such as an index outside the list, gives an empty name, which Load and Save
    // treat as having no calibration.
    std::shared_ptr<TKSPrinterInfo> info = PrinterList().Info(printerIndex);
    return info ? info->QueueId() : std::string();
}
