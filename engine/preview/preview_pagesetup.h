// The preview's page setup command: the page setup dialog over the report's
// first prepared page, then the report and its template pages take the new
// paper, and pages built from the template are built again.
#pragma once

class TKSPreview;

void PreviewPageSetup(TKSPreview& preview);
