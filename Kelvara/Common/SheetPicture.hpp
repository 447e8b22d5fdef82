#pragma once
// The 3-D picture of a datasheet tab, rendered on a worker thread.
//
// A picture is asked for by a key that names what it shows (a design's
// speed and power, an exchanger's role, area and mass). The picture stored
// stays until the newer one arrives; asking again for the key being
// rendered starts nothing, and asking for the key already stored drops a
// render for another design still under way, so it cannot replace it.
#include "Kelvara/Common/LatestRun.hpp"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class SheetPicture {
public:
    using Render = std::function<std::optional<QImage>()>;

    // `stored` is told after a new picture is stored, `finished` when no
    // picture is rendering any more (stored or dropped); both on the
    // owner's thread.
    SheetPicture(QObject* owner, std::function<void()> stored, std::function<void()> finished);
    SheetPicture(const SheetPicture&) = delete;
    SheetPicture& operator=(const SheetPicture&) = delete;

    // Renders `render()` on the thread pool unless `key` is stored or on its way.
    void request(const QString& key, Render render);

    const std::optional<QImage>& image() const { return m_image; }
    // The key of the stored picture; empty before the first.
    const QString& key() const { return m_key; }
    // Pictures stored so far.
    int renderCount() const { return m_renders; }
    // Whether a picture is being rendered.
    bool rendering() const { return m_runs.running(); }

private:
    std::function<void()> m_stored;
    std::optional<QImage> m_image;
    QString m_key;         // of the stored picture
    QString m_pendingKey;  // of the picture being rendered
    int m_renders = 0;
    LatestRun<std::optional<QImage>> m_runs;
};
