#pragma once
// Which paths are pictures of the experiment store, so that no export ever writes over one:
// a file an experiment row lists, the companions a capture leaves beside it (".data",
// "_OE.tif"), any picture the program generates in an experiment folder (capture time
// "hh-mm-ss-zzz" with its kind suffixes, ".tif" or ".data"), and the mirror of each in the
// operator's image folder. Paths are compared after "..", "." and links are resolved.

#include <QString>
#include <QStringList>

#include <functional>

class ExperimentStore;

class StoreImages {
public:
    // What an export target is: a new file, an existing file outside the store (asked before
    // it is replaced), or a picture of the store (never written).
    enum State { Free = 0, Exists = 1, StoreImage = 2 };

    // programRoot: <appDir>/Images; userRoot: the operator's image folder ("" when unset).
    // folders: the imageSavePath of every experiment row; namesOf: the imageNames of the row
    // of one such folder (as folders gave it). Both are asked on each check.
    StoreImages(QString programRoot, QString userRoot, std::function<QStringList()> folders,
                std::function<QStringList(const QString& folder)> namesOf);
    // The rows of the given tables (null entries skipped), read from the calling thread.
    static StoreImages ofTables(const QString& appDir, const QString& userRoot,
                                const QList<ExperimentStore*>& tables);
    // The process's three tables, application folder and image-folder option.
    static StoreImages ofProcess();

    // pathOrUrl: a local path or a file URL.
    bool contains(const QString& pathOrUrl) const;
    State stateOf(const QString& pathOrUrl) const;

    // A name the program gives its own pictures: capture time, "_" suffixes, ".tif"/".data".
    static bool isGeneratedName(const QString& fileName);

private:
    bool holds(const QString& canonicalFolder, const QString& fileName) const;

    QString m_programRoot;
    QString m_userRoot;
    std::function<QStringList()> m_folders;
    std::function<QStringList(const QString&)> m_namesOf;
};
