// Experiments that never got a picture.
#include <QDir>
#include <QSqlQuery>

#include "apppaths.h"
#include "experimentfolder.h"
#include "experimentstore_p.h"

using namespace storedetail;

namespace {

// Hidden ones count: an operator's own picture keeps the experiment too.
bool holdsPictures(const QString& folder)
{
    return !QDir(folder).entryList({QStringLiteral("*.tif")}, QDir::Files | QDir::Hidden).isEmpty();
}

// The row's folder is removed only where the program makes experiment folders; a stored path is
// read as it is and may name any folder.
void removeEmptyFolder(const QString& folder)
{
    const ExperimentPath path = parseExperimentPath(folder);
    if (path.isValid() && path.rest.isEmpty()
        && QDir::cleanPath(path.root) == QDir::cleanPath(imagesRoot(AppPaths::appDir())))
        QDir().rmdir(folder); // an empty folder only
}

} // namespace

QStringList ExperimentStore::deleteExperimentsWithoutPictures()
{
    QStringList removed;
    QList<QPair<QString, QString>> rows; // the stored uuid text, the folder
    {
        QSqlQuery query(connection());
        if (!execDirect(query, m_sql->selectEmptyRows))
            return removed;
        while (query.next())
            rows.append({query.value(0).toString(), query.value(1).toString()});
    }
    for (const auto& row : qAsConst(rows)) {
        if (row.second.isEmpty() || holdsPictures(row.second))
            continue;
        QSqlQuery query(connection());
        if (!prepare(query, m_sql->deleteEmptyByUuid))
            return removed;
        query.bindValue(QStringLiteral(":uuid"), row.first);
        if (!exec(query, m_sql->deleteEmptyByUuid) || query.numRowsAffected() < 1)
            continue;
        removeEmptyFolder(row.second);
        qDebug().noquote() << QStringLiteral("实验") + row.second + QStringLiteral("无图像，记录已删除。");
        removed << row.second;
    }
    return removed;
}

bool ExperimentStore::deleteExperimentIfWithoutPictures(const QUuid& uuid)
{
    QString folder;
    {
        QSqlQuery query(connection());
        if (!prepare(query, m_sql->selectEmptyRow))
            return false;
        query.bindValue(QStringLiteral(":uuid"), uuidValue(uuid));
        if (!exec(query, m_sql->selectEmptyRow) || !query.next())
            return false;
        folder = query.value(1).toString();
    }
    if (folder.isEmpty() || holdsPictures(folder))
        return false;
    QSqlQuery query(connection());
    if (!prepare(query, m_sql->deleteEmptyByUuid))
        return false;
    query.bindValue(QStringLiteral(":uuid"), uuidValue(uuid));
    if (!exec(query, m_sql->deleteEmptyByUuid) || query.numRowsAffected() < 1)
        return false;
    removeEmptyFolder(folder);
    qDebug().noquote() << QStringLiteral("实验") + folder + QStringLiteral("无图像，记录已删除。");
    return true;
}
