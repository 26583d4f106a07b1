// A window's content following its size: the kit's default of the size event (111) lays out the
// widgets placed by the resource or the program anew for the window's new size.
#pragma once

struct KitObject;

namespace kitcore {

// The size the window had before a change (kept when its content was not laid out since): what
// its placed content was laid out for.
void NoteSizeBefore(KitObject* window, int width, int height);
// Lays the window's placed content out for its size now (the default of 111).
void FollowSize(KitObject* window);

}  // namespace kitcore
