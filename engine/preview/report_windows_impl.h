// The engine's windows for reports: installs the progress window and the
// preview as the report core's window layer, the preview's print commands
// and Qt's own texts in Chinese.
#pragma once

// Call once after the application object exists; harmless to repeat. Without
// a widget application no window is created and reports run without them.
void InstallReportWindows();

// The preview's page setup and text search commands (part of the above).
void InstallPageSetupAndSearch();
