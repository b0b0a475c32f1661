#pragma once

#include <QLocale>

// Qt's own texts (the standard buttons "OK" and "Cancel", the file dialogs, the context menus
// of text boxes) in the user's language, from the translations Qt ships; the program's own
// texts are written in Chinese already. False when Qt has no translation for the language.
bool installQtTranslations(const QLocale &locale = QLocale::system());
