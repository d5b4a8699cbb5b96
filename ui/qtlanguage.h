// Qt's own texts (file dialogs, message box buttons) and the number and date formats
// follow the program's language.
#pragma once

#include <QLocale>

namespace arvel {

// The locale of a language number (1 Polski … 7 Slovak).
QLocale localeFor(int lang);
// Loads Qt's translations for `lang` (replacing those of the previous language) and makes
// its locale the default. Returns false when Qt has no translation file for it.
bool useQtLanguage(int lang);

} // namespace arvel
