#include "shell/platform.h"

#include <QFileInfo>

namespace lumora {

QString qtFileFilter(const QString& pairs) {
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    }
    if (parts.size() % 2 != 0 && !parts.back().isEmpty()) filters << parts.back();
    return filters.join(QStringLiteral(";;"));
}

DialogStart dialogStart(const QString& initialName) {
    const QFileInfo info(initialName);
    QString name = info.fileName();
    if (name.contains(u'*') || name.contains(u'?')) return {info.path(), {}};
    // Offered names may carry a trailing blank, which Windows drops from
    // file names; drop it everywhere, so no file ends in a blank.
    while (name.endsWith(u' ')) name.chop(1);
    return {info.path(), name};
}

}  // namespace lumora
