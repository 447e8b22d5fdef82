/*
 * Turns picture requests into background runs and keeps the latest result. The pending key stops a
 * repeated request, and the stored key changes only when a result is delivered.
 */
#include "Kelvara/Common/SheetPicture.hpp"

#include <utility>

SheetPicture::SheetPicture(QObject* owner, std::function<void()> stored, std::function<void()> finished)
    : m_stored(std::move(stored)), m_runs(owner)
{
    m_runs.onRunningChanged([this, finished = std::move(finished)] {
        if (!m_runs.running() && finished) finished();
    });
}

void SheetPicture::request(const QString& key, Render render)
{
    if (key == m_pendingKey) return;
    if (key == m_key) {
        // Asking for A, B, then A again while A is stored drops B's run and forgets its key, so B
        // can be requested afresh.
        if (m_runs.running()) m_runs.dropStarted();
        m_pendingKey.clear();
        return;
    }
    m_pendingKey = key;
    m_runs.start(std::move(render), [this, key](std::optional<QImage>& image) {
        m_pendingKey.clear();
        m_image = std::move(image);
        m_key = key;
        ++m_renders;
        if (m_stored) m_stored();
    });
}
