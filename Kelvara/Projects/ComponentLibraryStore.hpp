#pragma once
// The component library: the built-in products and the user's own entries,
// which live in "Component Library.json" in the projects folder. The file is
// read once, when the store is made, all or nothing; every change writes it
// whole at once (QSaveFile). No file is made before the first change.
//
// A file that exists but cannot be read when the store is made is not lost:
// before the first save replaces it, it is copied beside itself as
// "Component Library (unreadable <date time>).json"; when that copy fails,
// the file is not replaced. A failed write keeps the change in memory and
// says why in `message`.
//
// Lives on the GUI thread; every operation is synchronous.
#include "Kelvara/Common/LibraryRecords.hpp"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ComponentLibraryStore : public QObject {
    Q_OBJECT
public:
    // The store of the user's projects folder.
    explicit ComponentLibraryStore(QObject* parent = nullptr);
    // The store of another projects folder (tests, tools).
    explicit ComponentLibraryStore(const QString& projectsFolder, QObject* parent = nullptr);

    // The library file's path: "Component Library.json" in the projects folder.
    QString fileURL() const;

    // The user's own entries, in file order.
    const QList<LibraryItem>& userItems() const { return m_userItems; }
    // Signals only when the list differs from the stored one.
    void setUserItems(const QList<LibraryItem>& items);

    // The built-in entries whose names no own entry carries (names equal
    // after Unicode normalisation, case kept), then the own entries.
    QList<LibraryItem> allItems() const;

    // Stores the entry as an own entry (builtIn false): it replaces the first
    // own entry with its id or its name, or is appended; then saves.
    void upsert(const LibraryItem& item);
    // Removes every own entry with the id, then saves. Built-in entries
    // cannot be removed; removing an own entry that carries a built-in name
    // shows the built-in one again.
    void remove(const QUuid& id);
    // Writes all own entries to the library file; false when it could not.
    bool save();

    // "Could not save the component library: " and the reason after a failed
    // save; none after a good one.
    const std::optional<QString>& message() const { return m_message; }

signals:
    void userItemsChanged();
    void messageChanged();

private:
    void load();
    void setMessage(const std::optional<QString>& message);
    // Copies an unreadable library file beside itself; the reason on failure.
    std::optional<QString> keepUnreadableFile();

    QString m_folder;
    QList<LibraryItem> m_userItems;
    // The file text of each entry as last written, by id; a save encodes
    // only the entries that differ from it.
    QHash<QUuid, std::pair<LibraryItem, QByteArray>> m_entryTexts;
    std::optional<QString> m_message;
    // The file existed at creation but could not be read, and no save has
    // replaced it yet.
    bool m_unreadableFileKept = false;
};
