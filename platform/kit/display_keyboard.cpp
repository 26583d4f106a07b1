// Giving a real window of the display the keyboard. The request carries the server's time now,
// not the time of the person's last input: when a focused window goes, the server moves the focus
// itself and notes the time it did so, and both the server and a window manager ignore a focus
// request older than that, leaving the keyboard with the screen's root or the window manager.
#include "platform/kit/display_keyboard.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace kitcore {

void GiveKeyboard(GtkWidget* window) {
    guint32 now = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    GdkWindow* gdk = gtk_widget_get_window(window);
    if (gdk && GDK_IS_X11_WINDOW(gdk) && gtk_widget_get_mapped(window)) now = gdk_x11_get_server_time(gdk);
#endif
    gtk_window_present_with_time(GTK_WINDOW(window), now);
}

}  // namespace kitcore
