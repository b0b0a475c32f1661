/*
 * Handles the events already queued, once, without waiting for new ones.
 */
#include "platform/eventpump.h"

#include <QCoreApplication>

void EventPump::processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
