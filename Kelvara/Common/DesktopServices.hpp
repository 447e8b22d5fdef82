#pragma once
// Hands files and web or mail addresses to the user's default programs.
// Every page goes through here rather than QDesktopServices, so tests can put
// a recorder in place and never start a browser or mail program.
#include <QUrl>
#include <functional>

namespace DesktopServices {

using OpenUrlHandler = std::function<bool(const QUrl&)>;

// Opens `url` (a file, web page or mailto: address) with its default program.
// The result is whether the desktop accepted it.
bool openUrl(const QUrl& url);

// Replaces the handler; an empty handler restores QDesktopServices::openUrl.
void setOpenUrlHandler(OpenUrlHandler handler);

} // namespace DesktopServices
