// Setting the desktop wallpaper, best effort per desktop environment.
#pragma once

#include <cstdint>

#include <QProcessEnvironment>
#include <QString>

namespace mozaro {

enum class TDesktopKind : uint8_t { dkUnknown = 0, dkGnome = 1, dkCinnamon = 2, dkMate = 3, dkKde = 4, dkXfce = 5 };

/// The desktop named by XDG_CURRENT_DESKTOP (or DESKTOP_SESSION) of Environment.
TDesktopKind DetectDesktop(const QProcessEnvironment& Environment);

/// Makes the image file Path the wallpaper of the current desktop through that desktop's
/// own tool (gsettings, plasma-apply-wallpaperimage, xfconf-query). False when no supported
/// desktop is detected, a tool is missing, fails or takes longer than a few seconds.
[[nodiscard]] bool SetDesktopWallpaper(const QString& Path,
                                       const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment(),
                                       QString* Error = nullptr);

}  // namespace mozaro
