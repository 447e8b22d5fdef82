/*
 * Keeps the user's library entries in memory and mirrors them to one JSON file. The constructor
 * fills m_userItems through load; upsert and remove edit a copy of the list, pass it to
 * setUserItems, which signals, and then call save, which writes the file and sets the message.
 * m_unreadableFileKept links load to save: it makes the next save put the old file aside first.
 * allItems merges in the built-in entries on each call and stores nothing.
 */
#include "Kelvara/Projects/ComponentLibraryStore.hpp"

#include "Kelvara/Projects/LibraryCoding.hpp"
#include "Kelvara/Projects/ProjectCoding.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

ComponentLibraryStore::ComponentLibraryStore(QObject* parent)
    : ComponentLibraryStore(ProjectStore::defaultProjectsFolder(), parent)
{
}

ComponentLibraryStore::ComponentLibraryStore(const QString& projectsFolder, QObject* parent)
    : QObject(parent)
    , m_folder(projectsFolder)
{
    load();
}

QString ComponentLibraryStore::fileURL() const { return QDir(m_folder).filePath(QStringLiteral("Component Library.json")); }

void ComponentLibraryStore::load()
{
    // Runs from the constructor, before anyone can connect, so it sets m_userItems directly and
    // signals nothing.
    QFile file(fileURL());
    if (!file.exists()) return;
    // The size is checked before reading, so an oversized file is not loaded into memory; it
    // counts as unreadable, like one that fails to open or decode.
    if (file.size() <= ProjectCoding::maxDocumentBytes && file.open(QIODevice::ReadOnly)) {
        try {
            // decode throws before the assignment, so a bad entry cannot leave half a list here.
            m_userItems = LibraryCoding::decode(file.readAll());
            return;
        } catch (const DecodingError&) {
        }
    }
    // Keep it until a save would replace it.
    m_userItems.clear();
    m_unreadableFileKept = true;
}

void ComponentLibraryStore::setUserItems(const QList<LibraryItem>& items)
{
    if (items == m_userItems) return;
    m_userItems = items;
    emit userItemsChanged();
}

void ComponentLibraryStore::setMessage(const std::optional<QString>& message)
{
    if (message == m_message) return;
    m_message = message;
    emit messageChanged();
}

QList<LibraryItem> ComponentLibraryStore::allItems() const
{
    QList<LibraryItem> all;
    for (const LibraryItem& builtIn : builtInLibraryItems()) {
        // An own entry stands in for the built-in one of its name: built-in A and B with own B and
        // C give A, own B, C.
        const bool hidden = std::any_of(m_userItems.cbegin(), m_userItems.cend(),
                                        [&](const LibraryItem& own) { return sameLibraryName(own.name, builtIn.name); });
        if (!hidden) all.push_back(builtIn);
    }
    all += m_userItems;
    return all;
}

void ComponentLibraryStore::upsert(const LibraryItem& item)
{
    LibraryItem copy = item;
    copy.builtIn = false;
    QList<LibraryItem> items = m_userItems;
    // The first match in list order wins, by id or by name. A built-in entry edited for the first
    // time under its old name matches no own entry, so it is appended and hides the built-in one;
    // the next edit replaces it in place.
    const auto match = std::find_if(items.begin(), items.end(), [&](const LibraryItem& own) {
        return own.id == copy.id || sameLibraryName(own.name, copy.name);
    });
    if (match != items.end()) *match = copy;
    else items.push_back(copy);
    // Listeners hear of the change before the write is tried. save runs even when the list is
    // unchanged, which retries an earlier failed write.
    setUserItems(items);
    save();
}

void ComponentLibraryStore::remove(const QUuid& id)
{
    QList<LibraryItem> items = m_userItems;
    items.removeIf([&](const LibraryItem& own) { return own.id == id; });
    setUserItems(items);
    save();
}

std::optional<QString> ComponentLibraryStore::keepUnreadableFile()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString copyPath = QDir(m_folder).filePath(QStringLiteral("Component Library (unreadable %1).json").arg(stamp));
    // Copies made in the same second must not overwrite each other: a taken name gets 2 at its
    // end, then 3, and so on.
    for (int n = 2; QFileInfo::exists(copyPath); ++n) {
        copyPath = QDir(m_folder).filePath(QStringLiteral("Component Library (unreadable %1) %2.json").arg(stamp).arg(n));
    }
    QFile original(fileURL());
    if (!original.open(QIODevice::ReadOnly)) return original.errorString();
    const QByteArray bytes = original.readAll();
    // readAll returns what it got even after an error, so a short read must be caught here before
    // it passes as a whole copy.
    if (original.error() != QFileDevice::NoError) return original.errorString();
    QSaveFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit()) {
        return copy.errorString();
    }
    return std::nullopt;
}

bool ComponentLibraryStore::save()
{
    QDir().mkpath(m_folder);
    std::optional<QString> failure;
    QByteArray bytes;
    // Filled from the current list and put in place of m_entryTexts only after a good write, so
    // texts of removed entries drop out.
    QHash<QUuid, std::pair<LibraryItem, QByteArray>> entryTexts;
    try {
        QList<QByteArray> texts;
        texts.reserve(m_userItems.size());
        for (const LibraryItem& item : std::as_const(m_userItems)) {
            // The id alone would bring back stale text after an edit, so the cached entry must
            // also equal the current one.
            const auto cached = m_entryTexts.constFind(item.id);
            const QByteArray text = cached != m_entryTexts.cend() && cached->first == item
                                        ? cached->second
                                        : LibraryCoding::encodeEntry(item);
            texts.push_back(text);
            entryTexts.insert(item.id, {item, text});
        }
        bytes = LibraryCoding::joinEntries(texts);
    } catch (const EncodingError& error) {
        // One entry that cannot be encoded stops the save before a file is touched.
        failure = QString::fromStdString(error.what());
    }
    if (!failure && m_unreadableFileKept && QFileInfo::exists(fileURL())) {
        if (const std::optional<QString> reason = keepUnreadableFile()) {
            failure = QStringLiteral("the unreadable library file could not be copied aside (%1), so it was left as it is")
                          .arg(*reason);
        }
    }
    if (!failure) {
        QSaveFile file(fileURL());
        // A short write counts as a failure. QSaveFile replaces the target only on commit, so a
        // failure at any step leaves the old file whole.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            failure = file.errorString();
        }
    }
    if (failure) {
        setMessage(QStringLiteral("Could not save the component library: ") + *failure);
        return false;
    }
    // Stays set after a failed save, so that the next one still puts the old file aside first.
    m_unreadableFileKept = false;
    m_entryTexts = std::move(entryTexts);
    setMessage(std::nullopt);
    return true;
}
