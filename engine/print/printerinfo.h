// TKSPrinterInfo: one entry of the printer list with its paper and bin lists,
// read from the queue (or the paper table for the virtual printer) on first
// access and made uniform, and the queue's capabilities behind them.
#pragma once

#include "print/papermatch.h"
#include "print/papernormalize.h"
#include "print/printsystem.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TKSPrinterInfo {
public:
    // A queue of the printing system (queueId) or, with an empty id, an
    // engine entry without a device (the virtual printer's lists are the paper table).
    TKSPrinterInfo(std::string deviceName, std::string queueId);

    const std::string& DeviceName() const { return deviceName_; }  // GBK
    const std::string& QueueId() const { return queueId_; }
    bool HasQueue() const { return !queueId_.empty(); }

    // Cleared when the queue cannot be opened; set again when it can.
    bool Usable() const;
    void SetUsable(bool usable);
    bool Loaded() const;
    // Why the lists could not be read from the queue (empty when they could).
    std::string LoadError() const;
    // The lists are read again at the next access.
    void Reload();

    // --- The lists (filled on first access)
    std::vector<TPaperInfo> Papers();
    int PaperCount();
    std::optional<TPaperInfo> Paper(int index);
    int PaperIndex(int code);  // -1 when the printer has no such paper
    int FirstEnginePaper();
    // The custom size is the last entry; its code is 256 unless the printer's
    // own custom paper (one named like "USER") became it.
    int CustomPaperCode();
    // The custom entry's size (upright).
    void SetCustomSize(int width, int height);
    std::vector<TKSBinInfo> Bins();
    int BinIndex(int code);  // -1 when the printer has no such bin

    // --- The queue behind the lists (nothing without a readable queue)
    std::optional<print::QueueCapabilities> Capabilities();
    // The queue's paper of that code (not for engine papers or the custom size).
    std::optional<print::PrintMedia> MediaOf(int code);
    // The slot keyword of a bin code; empty for the default bin or an unknown one.
    std::string SlotOf(int binCode);
    // The codes of the queue's default paper and bin (0 / -1 when it names none).
    int DefaultPaperCode();
    int DefaultBinCode();

private:
    void ensureLoaded();
    void loadFromTable();
    void loadFromQueue();
    void mapMedia(const print::QueueCapabilities& caps, TKSPaperLists& lists);
    void mapSlots(const print::QueueCapabilities& caps, TKSBinLists& lists);

    mutable std::recursive_mutex mutex_;
    const std::string deviceName_;
    const std::string queueId_;
    bool usable_ = true;
    bool loaded_ = false;
    std::string loadError_;
    std::vector<TPaperInfo> papers_;
    int firstEnginePaper_ = 0;
    std::vector<TKSBinInfo> bins_;
    std::optional<print::QueueCapabilities> caps_;
    std::map<int, std::size_t> mediaOfCode_;  // paper code -> index in caps_->media
    std::map<int, std::string> slotOfCode_;   // bin code -> slot keyword
};
