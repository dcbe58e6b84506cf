// A printer's state as the print dialog shows it: the queue's state and its
// reasons as a status word of the engine's status values, and the status text.
#pragma once

#include "print/printsystem.h"

#include <string>

// Status values; a status word is a set of them.
enum : unsigned {
    kPrinterPaused = 1,
    kPrinterError = 2,
    kPrinterPendingDeletion = 4,
    kPrinterPaperJam = 8,
    kPrinterPaperOut = 16,
    kPrinterManualFeed = 32,
    kPrinterPaperProblem = 64,
    kPrinterOffline = 128,
    kPrinterIoActive = 256,
    kPrinterBusy = 512,
    kPrinterPrinting = 1024,
    kPrinterOutputBinFull = 2048,
    kPrinterNotAvailable = 4096,
    kPrinterWaiting = 8192,
    kPrinterProcessing = 16384,
    kPrinterInitializing = 32768,
    kPrinterWarmingUp = 65536,
    kPrinterTonerLow = 131072,
    kPrinterNoToner = 262144,
    kPrinterPagePunt = 524288,
    kPrinterUserIntervention = 1048576,
    kPrinterOutOfMemory = 2097152,
    kPrinterDoorOpen = 4194304,
};

struct TKSPrinterStatus {
    std::string Type;      // the driver (make and model), GBK
    std::string Position;  // where the queue sends its jobs
    std::string Location;
    std::string Comment;
    unsigned StatusWord = 0;
    int Jobs = 0;          // waiting jobs
    std::string Text;      // e.g. "空闲", "暂停:有2篇文档正在等待打印"
    bool operator==(const TKSPrinterStatus&) const = default;
};

// The status values a queue's state and state reasons amount to. A queue
// that rejects jobs is not available; one that is stopped is paused.
unsigned StatusWordOf(const print::QueueStatus& status);
// "打印" with waiting jobs, else "空闲"; a word of exactly one status value
// shows that value's text instead; waiting jobs add ":有N篇文档正在等待打印".
std::string StatusText(unsigned statusWord, int jobs);
TKSPrinterStatus StatusOf(const print::QueueStatus& status);
// A queue that did not answer.
TKSPrinterStatus UnavailableStatus();
