/*
 * Carries one default as a kind tag with either a number or an untyped pointer. The factory
 * functions set the tag, and the readers compare it before they cast back, so asking under the
 * wrong kind gives 0 or nullptr rather than a misread pointer. Values copy as plain data and free
 * nothing, so whatever the pointer refers to must outlive them.
 */
#pragma once
// One UI default: its kind fixes how the value is read, and each key always has the same kind.
// The empty value (kind None) reads as 0 or nullptr in every form.

#include "platform/gdi/GdiTypes.h"

class CKvColor;
class CKvFont;
class CKvIcon;

struct KvUIValue {
    enum class Kind { None, Number, Color, Font, Bitmap, Icon, Text, Object };

    Kind kind = Kind::None;
    INT number = 0;
    void* pointer = nullptr;

    // Unlike a null pointer, the number 0 still counts as set: for Number(0) IsSet is true while
    // AsBool is false.
    static KvUIValue Number(INT value) { return {Kind::Number, value, nullptr}; }
    static KvUIValue Color(CKvColor* value) { return Of(Kind::Color, value); }
    static KvUIValue Font(CKvFont* value) { return Of(Kind::Font, value); }
    static KvUIValue Bitmap(HBITMAP value) { return Of(Kind::Bitmap, value); }
    static KvUIValue Icon(CKvIcon* value) { return Of(Kind::Icon, value); }
    static KvUIValue Text(const WCHAR* value) { return Of(Kind::Text, const_cast<WCHAR*>(value)); }
    static KvUIValue Object(void* value) { return Of(Kind::Object, value); }

    bool IsSet() const { return kind != Kind::None; }
    INT AsNumber() const { return kind == Kind::Number ? number : 0; }
    bool AsBool() const { return AsNumber() != 0; }
    CKvColor* AsColor() const { return As<CKvColor>(Kind::Color); }
    CKvFont* AsFont() const { return As<CKvFont>(Kind::Font); }
    HBITMAP AsBitmap() const
    {
        return kind == Kind::Bitmap ? static_cast<HBITMAP>(pointer) : nullptr;
    }
    CKvIcon* AsIcon() const { return As<CKvIcon>(Kind::Icon); }
    const WCHAR* AsText() const { return As<const WCHAR>(Kind::Text); }
    void* AsObject() const { return kind == Kind::Object ? pointer : nullptr; }

private:
    // A null pointer collapses to the empty value, so Color(nullptr) is not set. The const_cast
    // lets constant texts share the one pointer field; AsText puts the const back.
    template <typename T> static KvUIValue Of(Kind kind, T* value)
    {
        return value ? KvUIValue {kind, 0, const_cast<void*>(static_cast<const void*>(value))}
                     : KvUIValue {};
    }
    template <typename T> T* As(Kind wanted) const
    {
        return kind == wanted ? static_cast<T*>(pointer) : nullptr;
    }
};
