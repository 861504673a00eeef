/*
 * Decides whether a path is a store picture by normalising it and asking holds with its folder and
 * file name, first as written and then after links are followed. holds widens the folder to the
 * program's own experiment folder when it lies in the experiment layout under either root, takes
 * any generated name there, and otherwise compares the folder with every row's folder and the
 * name, or the picture a companion belongs to, with that row's names. Rows come from the two
 * callbacks on each check, so ofTables reads the tables at check time on the calling thread.
 */
#include "storeimages.h"

#include "apppaths.h"
#include "experimentfolder.h"
#include "experimentstore.h"
#include "gelexperimentdb.h"
#include "multexperimentdb.h"
#include "picturefiles.h"
#include "useropts.h"
#include "westernblotexperimentdb.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The canonical form of an existing folder, without a trailing "/"; "" when it does not exist.
QString canonicalFolder(const QString& path)
{
    // A path that does not exist also gives "", since canonicalFilePath is empty for it.
    if (path.isEmpty())
        return QString();
    return QFileInfo(path).canonicalFilePath();
}

// The picture a companion belongs to: "<base>.data" and "<base>_OE.tif" stand beside
// "<base>.tif" (and the marked picture may be the one listed).
QStringList ownersOf(const QString& fileName)
{
    QStringList owners;
    // Example: "a.data" belongs to "a.tif" and "a_OE.tif", "a_OE.tif" to "a.tif"; 5 and 7 are the
    // lengths of ".data" and "_OE.tif". Other names have no owner.
    if (fileName.endsWith(QLatin1String(".data"))) {
        const QString base = fileName.left(fileName.size() - 5);
        owners << base + QStringLiteral(".tif") << base + QStringLiteral("_OE.tif");
    } else if (fileName.endsWith(QLatin1String("_OE.tif"))) {
        owners << fileName.left(fileName.size() - 7) + QStringLiteral(".tif");
    }
    return owners;
}

} // namespace

StoreImages::StoreImages(QString programRoot, QString userRoot, std::function<QStringList()> folders,
                         std::function<QStringList(const QString&)> namesOf)
    : m_programRoot(std::move(programRoot))
    , m_userRoot(std::move(userRoot))
    , m_folders(std::move(folders))
    , m_namesOf(std::move(namesOf))
{
}

StoreImages StoreImages::ofTables(const QString& appDir, const QString& userRoot, const QList<ExperimentStore*>& tables)
{
    // Both lambdas copy the list of table pointers, so the tables must outlive the returned
    // object; they query on each call.
    auto folders = [tables]() {
        QStringList all;
        for (ExperimentStore* table : tables) {
            if (!table)
                continue;
            for (const QVariant& folder : table->selectAllImageSavePaths())
                all << folder.toString();
        }
        return all;
    };
    auto namesOf = [tables](const QString& folder) {
        QStringList names;
        for (ExperimentStore* table : tables) {
            if (!table)
                continue;
            // Rows of every table are joined, so a name listed in any of them counts.
            const QVariantList row = table->selectByImageSavePath(folder);
            // Five texts per row, the names last.
            for (int i = 4; i < row.size(); i += 5)
                names += row.at(i).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        }
        return names;
    };
    return StoreImages(imagesRoot(appDir), userRoot, folders, namesOf);
}

StoreImages StoreImages::ofProcess()
{
    // Without options the user root is empty and only the program root applies.
    UserOpts* opts = UserOpts::getInstance();
    return ofTables(AppPaths::appDir(), opts ? opts->imageSavePath() : QString(),
                    {GelExperimentDB::getInstance(), WesternBlotExperimentDB::getInstance(),
                     MultExperimentDB::getInstance()});
}

bool StoreImages::isGeneratedName(const QString& fileName)
{
    // Example: "09-15-30-123_OE_x.tif" and "09-15-30-123.DATA" match; "9-15-30-123.tif" and
    // "scan.tif" do not.
    static const QRegularExpression generated(QStringLiteral("^\\d{2}-\\d{2}-\\d{2}-\\d{3}(_[A-Za-z0-9]+)*\\.(tif|tiff|data)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return generated.match(fileName).hasMatch();
}

bool StoreImages::contains(const QString& pathOrUrl) const
{
    const QString path = localPath(pathOrUrl);
    if (path.isEmpty())
        return false;
    // A relative path is taken from the current folder and cleaned of "." and ".." before any link
    // is followed.
    const QFileInfo target(QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path)));
    // The name as written in the folder it names, and where a link or ".." leads.
    if (holds(canonicalFolder(target.absolutePath()), target.fileName()))
        return true;
    // The second try follows links; a path that does not exist ends here as false.
    const QString resolved = target.canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    const QFileInfo real(resolved);
    return holds(real.absolutePath(), real.fileName());
}

// Example: a store picture gives StoreImage; an existing file, or a link even one that leads
// nowhere, gives Exists; a folder or a missing path gives Free.
StoreImages::State StoreImages::stateOf(const QString& pathOrUrl) const
{
    if (contains(pathOrUrl))
        return StoreImage;
    // A folder where the file must go is no file to replace: its write fails and says so.
    const QFileInfo target(localPath(pathOrUrl));
    return (target.exists() && !target.isDir()) || target.isSymLink() ? Exists : Free;
}

bool StoreImages::holds(const QString& folder, const QString& fileName) const
{
    if (folder.isEmpty() || fileName.isEmpty())
        return false;
    // The folders that hold the same experiment: this one and, for an experiment folder below
    // either root, the program's own one (the rows name that).
    QStringList same{folder};
    // The roots are compared in canonical form, so a link to either root still counts as the
    // layout.
    const ExperimentPath experiment = parseExperimentPath(folder + QLatin1Char('/'));
    bool layout = false;
    if (experiment.isValid()) {
        const QString root = canonicalFolder(experiment.root);
        const QString programRoot = canonicalFolder(m_programRoot);
        const QString userRoot = canonicalFolder(m_userRoot);
        layout = !root.isEmpty() && (root == programRoot || root == userRoot);
        if (layout) {
            const QString own = canonicalFolder(experimentFolder(m_programRoot, experiment.day, experiment.name));
            if (!own.isEmpty() && !same.contains(own))
                same << own;
        }
    }
    // Inside the layout a generated name is a store picture even when no row names its folder.
    if (layout && isGeneratedName(fileName))
        return true;
    const QStringList owners = ownersOf(fileName);
    const QStringList folders = m_folders ? m_folders() : QStringList();
    for (const QString& rowFolder : folders) {
        // Row folders are compared canonically; one that no longer exists gives "" and never
        // matches, because same holds only non-empty folders.
        if (!same.contains(canonicalFolder(rowFolder)))
            continue;
        // Outside the layout a generated name counts once some row names its folder.
        if (isGeneratedName(fileName))
            return true;
        const QStringList names = m_namesOf ? m_namesOf(rowFolder) : QStringList();
        if (names.contains(fileName))
            return true;
        // A companion counts when the row lists the picture it belongs to.
        for (const QString& owner : owners) {
            if (names.contains(owner))
                return true;
        }
    }
    return false;
}
