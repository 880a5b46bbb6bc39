// The object table: finding and storing GDI objects, their selection counts, the font
// records the text code keeps in it, and the stock objects' handles.
#include "gdi/object.h"

#include "gdi/gdi_state.h"
#include "kernel/services.h"

namespace w16::gdi {

// Looks up, stores and counts the GDI objects held in the one table behind TheGdi(). A lookup
// gives null for a handle that does not match; the forms that take a function name also report it,
// even when the handle is live but of another kind. Reselect pairs Retain with Release, so filling
// a context's slot moves the counts of the new and the old object together.
GdiObject* FindObject(HGDIOBJ handle) {
    return TheGdi().objects().Find(handle);
}

GdiObject* FindObject(HGDIOBJ handle, ObjectKind kind) {
    GdiObject* object = FindObject(handle);
    return object && object->kind == kind ? object : nullptr;
}

GdiObject* FindObject(HGDIOBJ handle, const char* function) {
    GdiObject* object = FindObject(handle);
    if (!object)
        kernel::ReportInvalidHandle(function, handle);
    return object;
}

GdiObject* FindObject(HGDIOBJ handle, ObjectKind kind, const char* function) {
    GdiObject* object = FindObject(handle, kind);
    if (!object)
        kernel::ReportInvalidHandle(function, handle);
    return object;
}

HGDIOBJ AddObject(std::unique_ptr<GdiObject> object) {
    return TheGdi().objects().Add(std::move(object));
}

void Retain(HGDIOBJ handle, HDC holder) {
    GdiObject* object = FindObject(handle);
    if (!object)
        return;
    ++object->selections;
    if (object->kind == ObjectKind::Bitmap && !object->stock)
        object->bitmap.selectedInto = holder;
}

HGDIOBJ Reselect(HDC holder, HGDIOBJ& slot, HGDIOBJ handle) {
    HGDIOBJ old = slot;
    // Retain comes before Release so that reselecting the object already in the slot takes its
    // count from 1 to 2 and back, not through 0, where Release would clear a bitmap's holder.
    Retain(handle, holder);
    slot = handle;
    Release(old);
    return old;
}

void Release(HGDIOBJ handle) {
    GdiObject* object = FindObject(handle);
    if (!object || object->selections == 0)
        return;
    // Retain sets this field for bitmaps only, so clearing it for another kind changes nothing.
    if (--object->selections == 0)
        object->bitmap.selectedInto = 0;
}

HFONT CreateFontObject(std::unique_ptr<FontObject> font) {
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Font;
    object->font = std::move(font);
    return AddObject(std::move(object));
}

FontObject* FindFontObject(HFONT hfont) {
    GdiObject* object = FindObject(hfont, ObjectKind::Font);
    return object ? object->font.get() : nullptr;
}

HGDIOBJ StockObject(int index) {
    return TheGdi().stock(index);
}

}  // namespace w16::gdi
