// The preview's text search commands: Find asks for the text in
// TKSPreviewSearchForm, FindNext continues from the last find.
#pragma once

class TKSPreview;

void PreviewFind(TKSPreview& preview);
void PreviewFindNext(TKSPreview& preview);
