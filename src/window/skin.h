#pragma once

#include <QString>

class QWidget;

// The window's look: a Qt style sheet read from a file. A missing, unreadable, oversized or
// undecodable file leaves the look as it is.
namespace Skin {

// The style sheet text, or an empty string when the file cannot serve as a skin.
QString readSkinFile(const QString &path);
// Skins the window and its children; the application keeps the desktop's palette.
void applySkinFile(const QString &path, QWidget *window);

} // namespace Skin
