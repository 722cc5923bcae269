#pragma once
// The text face of a component: scripts and other components read and write a component's text
// through it without knowing the component. Texts are UTF-16; narrow texts are 8-bit in the
// encoding given by its code (kEncodingEngine, kEncodingUtf8, else the ANSI code page). Buffers
// an operation allocates belong to the caller, who frees them with KvFree.

#include "platform/base/WinTypes.h"

class CKvTextDataModel {
public:
    virtual ~CKvTextDataModel() = default;

    // A new buffer of size + 1 units holding at most size - 1 units of the text (size -1, or any
    // negative size: the whole text), also stored through out; nullptr when memory ran out.
    virtual WCHAR* GetTextAlloc(WCHAR** out, INT size);
    // The text as by GetTextAlloc(size), converted into a new narrow buffer, also stored through
    // out.
    virtual char* GetTextNarrowAlloc(char** out, INT size, INT encoding);
    // The whole text in a new buffer.
    virtual WCHAR* GetTextCopy();
    // Copies at most size - 1 units and a terminator into buffer; nothing for a size below 1.
    virtual void GetText(WCHAR* buffer, INT size) = 0;
    // At most size bytes, terminator included, cut at a character boundary; a size below 1
    // leaves buffer untouched. Returns buffer.
    virtual char* GetTextNarrow(char* buffer, INT size, INT encoding);
    virtual INT GetTextLength() = 0;
    // nullptr sets the empty text; notify lets the component fire its change events.
    virtual void SetText(const WCHAR* text, bool notify) = 0;
    // Engine text, whatever the encoding says.
    virtual void SetEngineText(const char* text, bool notify, INT encoding);
    // Appends text (nothing for an empty or nullptr text), with separator between the old and the
    // new text when both are there; the result goes through SetText with notify set.
    virtual void AppendText(const WCHAR* text, const WCHAR* separator) = 0;
    virtual void AppendNarrowText(const char* text, const char* separator, INT encoding);
    // Replaces the units from start up to end (exclusive) by length units of text (-1: all of
    // it). Only the edits change anything.
    virtual void Replace(INT start, INT end, const WCHAR* text, INT length);
};
