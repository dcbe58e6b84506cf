// Qt's own texts (standard buttons of message boxes, file dialogs, the
// context menus of text fields) in Chinese, as the rest of the interface.
#pragma once

// Installs Qt's Chinese translation into the running application once (again
// for a later application object); without one, or without the translation
// files installed, Qt keeps its English texts.
void InstallQtTranslations();
