#include "controls/file_drop.h"

#include <unistd.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <array>

namespace controls {

namespace {

bool IsThisHost(const QString& host) {
    if (host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    std::array<char, 256> name{};
    return ::gethostname(name.data(), name.size() - 1) == 0 &&
           host.compare(QString::fromUtf8(name.data()), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool TakeFileDrop(QDropEvent* pEvent) {
    if (!pEvent->mimeData()->hasUrls() || !(pEvent->possibleActions() & Qt::CopyAction)) {
        return false;
    }
    pEvent->setDropAction(Qt::CopyAction);
    return true;
}

std::vector<std::string> DroppedPaths(const QMimeData& data) {
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile() || !IsThisHost(url.host())) continue;
        // Decoded from the encoded form, not through text: a name need not be UTF-8, and
        // %FF read as text would come back as another name.
        const QByteArray path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!path.isEmpty()) paths.push_back(path.toStdString());
    }
    return paths;
}

}  // namespace controls
