/*
 * Tries the notifier item first, falling back to XEmbed even when Show fails.
 */
#include "shell/x11/x11_tray_choice.h"

namespace ql::x11 {

bool TrayChoice::Add() {
    if (item_.Available() && item_.Show()) return true;
    return xembed_.Add();
}

void TrayChoice::Remove() {
    item_.Hide();
    xembed_.Remove();
}

}  // namespace ql::x11
