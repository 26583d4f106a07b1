// Measuring a text as the renderer draws it (pango in the kit's face), on a scratch surface.
#include "platform/kit/kitmeasure.h"

#include <cairo.h>
#include <pango/pangocairo.h>

extern "C" int KIT_DrawnTextWidth(const char* text) {
    if (!text || !*text) return 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 9");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text, -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return width;
}
