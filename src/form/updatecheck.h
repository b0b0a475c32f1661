#pragma once

#include <QObject>

class MessageBoxes;
class UrlOpener;

// Once after start-up: asks the vendor's update service for the newest version and offers the
// download page when it differs from ours.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    UpdateCheck(MessageBoxes &boxes, UrlOpener &opener, QObject *parent = nullptr);

    // `timeoutSeconds` bounds the wait for the version file.
    void CheckForUpdate(int timeoutSeconds = 10);

private:
    MessageBoxes &m_boxes;
    UrlOpener &m_opener;
};
