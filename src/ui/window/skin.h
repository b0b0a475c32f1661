#pragma once

#include <QString>

// The window's look: a Qt style sheet read from a file. A missing, unreadable, oversized or
// undecodable file leaves the look as it is.
namespace Skin {

// The style sheet text, or an empty string when the file cannot serve as a skin.
QString readSkinFile(const QString &path);
void applySkinFile(const QString &path);

} // namespace Skin
