// The preview's text search commands: Find asks for the text in
// TKSPreviewSearchForm, FindNext continues from the last find.
#pragma once

class TKSPreview;
class TKSProgressForm;

void PreviewFind(TKSPreview& preview);
void PreviewFindNext(TKSPreview& preview);

// The progress window of the search running now (null when none is shown).
// A search shows it once it has run longer than the delay (300 ms; tests set
// 0 to see it at once).
TKSProgressForm* PreviewSearchProgress();
void SetPreviewSearchProgressDelay(int milliseconds);
