#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Audit events the store could not take yet, one JSON line each in a file beside the store.
// An entry counts as kept once append() returned its id: the line is on the disk by then, so a
// crash or a kill before the store takes it loses nothing. The file only grows until clear().
//
// The file is read as input that may be wrong anywhere (edited by hand, written by another build,
// cut short, binary): a line that is not a whole event is set aside, byte for byte, in a file
// beside the journal (rejectedPath()) where a person can read it, and the others are used. A path
// that is not a regular file (a named pipe, a folder, a device, a link) or is a file with another
// link is neither read nor written; files are made afresh, never by truncating what stands.
class AuditJournal : public QObject {
    Q_OBJECT
public:
    // folder: where the store's file lies; storeName: the store's own name (the file is named
    // as the engine names the store's).
    AuditJournal(const QString& folder, const QString& storeName, QObject* parent = nullptr);

    QString path() const { return m_path; }
    // The lines set aside, appended whole, one a line.
    Q_INVOKABLE QString rejectedPath() const { return m_path + QStringLiteral(".rejected"); }

    // Appends event with a new entry id and syncs the file; the id, or "" when it is not kept.
    Q_INVOKABLE QString append(const QVariantMap& event);
    // Every whole entry, oldest first. A line that is no whole entry (a kill cut it short, or it
    // lacks a field the rows need) is moved to the rejected file and logged; it is taken out of
    // the journal only once it is on the disk there.
    Q_INVOKABLE QVariantList entries();
    // Empties the file once what it held is in the store; false, the file as it is, when the last
    // entries() left lines in it that are not in the store (they could not be set aside, or the
    // file was not read to its end).
    Q_INVOKABLE bool clear();
    // Puts an event the store would not take for its own sake beside the journal; false (and
    // lastError) when the rejected file cannot take it.
    Q_INVOKABLE bool setAside(const QVariantMap& event);
    // The reason of the last failed append, clear or setAside.
    Q_INVOKABLE QString lastError() const { return m_lastError; }

private:
    // Says once per run that the journal's path is no regular file of its own (found: why it was
    // not opened); false when that is not why.
    bool tellRefused(int found);
    // Replaces the journal by these lines (a new file renamed over it).
    bool rewrite(const QList<QByteArray>& lines);

    QString m_path;
    QString m_lastError;
    bool m_notRegularTold = false;
    // Why the last entries() leaves lines that clear() must keep ("" when there are none).
    QString m_keepOnClear;
};
