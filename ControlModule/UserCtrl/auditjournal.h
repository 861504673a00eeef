#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Audit events the store could not take yet, one JSON line each in a file beside the store.
// An entry counts as kept once append() returned its id: the line is on the disk by then, so a
// crash or a kill before the store takes it loses nothing. The file only grows until clear().
class AuditJournal : public QObject {
    Q_OBJECT
public:
    // folder: where the store's file lies; storeName: the store's own name (the file is named
    // as the engine names the store's).
    AuditJournal(const QString& folder, const QString& storeName, QObject* parent = nullptr);

    QString path() const { return m_path; }

    // Appends event with a new entry id and syncs the file; the id, or "" when it is not kept.
    Q_INVOKABLE QString append(const QVariantMap& event);
    // Every whole entry, oldest first; a line a kill cut short (never told as kept) is skipped.
    Q_INVOKABLE QVariantList entries() const;
    // Empties the file once what it held is in the store.
    Q_INVOKABLE bool clear();
    // The reason of the last failed append or clear.
    Q_INVOKABLE QString lastError() const { return m_lastError; }

private:
    QString m_path;
    QString m_lastError;
};
