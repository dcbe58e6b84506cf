// TKSPrinter: the printer device with copies and the paper handling of pages:
// selecting a page's paper, comparing it with the printer's, applying it to the
// device settings record, and the print metrics of a page.
//
// A print job on this API:
//   TKSPrinter& printer = KSPrinter();
//   printer.SetTitle(title);                       // the spooler job's name
//   printer.SetFileName({});                       // or a PDF file to print into
//   printer.SetCopies(1); printer.SetColorPrint(c); printer.SetDuplex(d);
//   printer.SetPrinterInfo(code, width, height, true, orientation, bin);
//   printer.FillPrintMetrics(metrics);             // Pw, Ph, offsets, FactorX/Y
//   if (!printer.BeginDoc()) report(printer.LastError());
//   for each page:
//       if (!printer.IsEqualSettings(...)) { EndDoc; SetPrinterInfo(..., true, ...); BeginDoc; }
//       printer.BeginPage();
//       draw on printer.Canvas() (printer pixels, origin at the printable
//       area's top-left corner: shift by -OffsetLeft/-OffsetTop)
//       printer.EndPage();
//   cancelled ? printer.Abort() : (void)0;
//   if (!printer.EndDoc()) report(printer.LastError());   // the job is queued here
#pragma once

#include "print/customprinter.h"

class TKSPrinter : public TKSCustomPrinter {
public:
    // A printer on entry 0 (the default printer) with its defaults read; one
    // whose default queue cannot be opened starts on the virtual printer.
    TKSPrinter();

    int Copies() const;
    void SetCopies(int copies);

    // Selects a paper for the next document (ignored while printing). A width
    // or height of 0 is taken from the printer's list (as it lies), except for
    // engine papers. Unless `force` is set, settings equal to the current ones
    // (IsEqualSettings) change nothing. A printer paper whose size differs from
    // the asked one by more than 1 in either direction, and a code the printer
    // lacks, become the custom size. bin 65535 / -1: the printer's default bin.
    void SetPrinterInfo(int paperSize, int width, int height, bool force, TKSPageOrientation orientation, int bin);
    // True when code and orientation are the current ones, the bin is the
    // current one or -1/65535, the current paper is within 3 of width x height
    // and the duplex mode is the current one.
    bool IsEqualSettings(int paperSize, int width, int height, TKSDuplex duplex, TKSPageOrientation orientation,
                         int bin) const;
    // Writes the current paper, orientation, bin, copies, colour and duplex
    // into the device settings record (width and height: the custom size).
    void ApplySettings(int width, int height);
    // Paper size in printer pixels, page size in screen pixels and the physical
    // offsets of the current paper; sets FactorX and FactorY.
    void FillPrintMetrics(TKSPrintMetrics& metrics);
    // Paper, bin and orientation from the printer's settings record; the
    // custom size from its physical page.
    void ReadDefaults();
    // The printer's properties dialog on the settings record; True (and the
    // edited record in use) when the user confirms.
    bool PropertiesDialog();

    // The size ApplySettings last wrote.
    int AppliedWidth() const;
    int AppliedHeight() const;

protected:
    void PrinterChanged(int paperWidth, int paperHeight) override;

private:
    bool virtualOnly() const;
    int copies_ = 1;
    int appliedWidth_ = 0, appliedHeight_ = 0;
};

// The process's printer, created on first use.
TKSPrinter& KSPrinter();
