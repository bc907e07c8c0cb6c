/*
 * Accepts a drag only if it carries URLs and its source permits copying, then forces the copy
 * action.
 */
#include "controls/file_drop.h"

#include <QDropEvent>
#include <QMimeData>

namespace controls {

bool TakeFileDrop(QDropEvent* pEvent) {
    if (!pEvent->mimeData()->hasUrls() || !(pEvent->possibleActions() & Qt::CopyAction)) {
        return false;
    }
    pEvent->setDropAction(Qt::CopyAction);
    return true;
}

}  // namespace controls
