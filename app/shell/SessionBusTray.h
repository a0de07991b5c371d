#pragma once

// The tray of the session bus (status items): a panel that shows them owns
// the org.kde.StatusNotifierWatcher name and says whether a host, the part
// that draws the items, is registered with it.
namespace SessionBusTray {

// Whether a host is registered now: Qt puts its icon on the session bus for
// the whole run when one is registered the first time it asks.
bool hostRegistered();

} // namespace SessionBusTray
