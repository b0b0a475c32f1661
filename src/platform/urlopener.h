#pragma once

#include <QUrl>

// Opens a page in the user's web browser; never through a shell.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const QUrl &url) = 0;
};
