/*
 * Sends addresses to a replaceable handler, or to Qt's own opener while none is set.
 */
#include "Kelvara/Common/DesktopServices.hpp"

#include <QDesktopServices>

namespace DesktopServices {
namespace {

OpenUrlHandler& handler()
{
    // Shared by the whole process and empty at first.
    static OpenUrlHandler current;
    return current;
}

} // namespace

bool openUrl(const QUrl& url)
{
    if (handler()) return handler()(url);
    return QDesktopServices::openUrl(url);
}

void setOpenUrlHandler(OpenUrlHandler newHandler)
{
    handler() = std::move(newHandler);
}

} // namespace DesktopServices
