#pragma once
// One element of a parsed XML tree (a skin, a configuration section, a piece of mark-up): links
// to parent, children and siblings, an interned name, an optional namespace, attributes with
// inheritance from the ancestors, and character data held by child nodes named "text" in the
// namespace "kv". Deleting a node deletes its subtree.
//
// Paths address nodes step by step: "/name:index", where index counts the like-named siblings
// before the node and a name in a namespace is written "ns\:name". GetPath writes that form and
// FindNode reads it.

#include "framework/base/CKvMapStringToString.h"

#include "framework/base/KvAlloc.h"

#include <string_view>
#include <vector>

class CKvXMLNode {
public:
    // Serialize modes: the node's own tags, only its content, text only.
    static constexpr INT kWithTags = 0;
    static constexpr INT kContentOnly = 1;
    static constexpr INT kTextOnly = 2;
    static constexpr INT kMergeBuckets = 50;
    static constexpr INT kAttributeBuckets = 20;

    // The parent link is set, the name interned; the node is not linked into the parent's
    // children (the builder calls AppendChild).
    CKvXMLNode(CKvXMLNode* parent, const WCHAR* nameSpace, const WCHAR* name);
    virtual ~CKvXMLNode();
    CKvXMLNode(const CKvXMLNode&) = delete;
    CKvXMLNode& operator=(const CKvXMLNode&) = delete;

    // Name and namespace.
    virtual void SetName(const WCHAR* name);
    virtual const WCHAR* GetName() const;
    // Appends the node's path to the text in buffer (size units, terminator included), cut to fit.
    virtual WCHAR* GetPath(WCHAR* buffer, INT size);
    virtual CKvXMLNode* FindNode(const WCHAR* path);
    virtual CKvXMLNode* FindOrCreateNode(const WCHAR* path);

    // Text: count -1 copies the whole text; nullptr clears the copy.
    virtual void SetText(const WCHAR* text, INT count);
    // With a buffer (size units): the text copied, cut to fit, and the buffer returned. Without:
    // the node's own copy or the start of its source range (not terminated).
    virtual const WCHAR* GetText(WCHAR* buffer, INT size);
    virtual const WCHAR* TextBegin() const;
    virtual const WCHAR* TextEnd() const;
    virtual bool IsNamed(const WCHAR* name, const WCHAR* nameSpace) const;
    virtual bool NamespaceEquals(const WCHAR* nameSpace) const;
    virtual void SetNamespace(const WCHAR* nameSpace);
    virtual const WCHAR* GetNamespace() const;
    virtual bool FindAttrInList(const WCHAR* name, const WCHAR* list, bool inherit, INT* index);

    // Links.
    virtual void SetParent(CKvXMLNode* parent);
    virtual void SetNextSibling(CKvXMLNode* sibling);
    virtual void SetPrevSibling(CKvXMLNode* sibling);
    virtual CKvXMLNode* AncestorAt(INT level);
    virtual CKvXMLNode* NextSibling() const;
    virtual CKvXMLNode* PrevSibling() const;
    virtual CKvXMLNode* FirstChild() const;
    virtual CKvXMLNode* LastChild() const;
    virtual CKvXMLNode* NextChild();
    virtual CKvXMLNode* NextInDocument();
    virtual void ResetChildCursor();
    virtual INT ChildCount() const;
    virtual INT IndexOfChild(const CKvXMLNode* child) const;
    virtual CKvXMLNode* ChildAt(INT index) const;
    virtual CKvXMLNode* FindChild(const WCHAR* name, const WCHAR* nameSpace, INT fromIndex) const;
    virtual INT LeafCount() const;
    virtual CKvXMLNode* Root();
    virtual INT AppendChild(CKvXMLNode* child);
    virtual INT InsertChild(CKvXMLNode* child, INT index);
    virtual INT RemoveChild(CKvXMLNode* child, bool deep);
    virtual void DeleteChildren();

    // Attributes.
    virtual void MergeAttributes(const CKvMapStringToString* map);
    // The node takes map over; its old map is freed.
    virtual void SetAttributeMap(CKvMapStringToString* map);
    virtual void SetAttribute(const WCHAR* name, const WCHAR* value);
    virtual void SetIntAttribute(const WCHAR* name, INT value);
    virtual CKvMapStringToString* GetAttributeMap() const;
    virtual const WCHAR* GetAttribute(const WCHAR* name, bool inherit) const;
    virtual WCHAR* GetAttributeCopy(const WCHAR* name, bool inherit) const;
    virtual bool GetBoolAttribute(const WCHAR* name, bool defaultValue, bool inherit) const;
    virtual INT GetIntAttribute(const WCHAR* name, INT defaultValue, bool inherit) const;
    // "#RRGGBB" (hexadecimal): true and each given out-pointer set; false otherwise.
    virtual bool GetColorAttribute(
        const WCHAR* name, INT* red, INT* green, INT* blue, bool inherit) const;

    // Searching.
    virtual CKvXMLNode* FindDescendant(const WCHAR* selector, const WCHAR* name, INT extra);
    virtual CKvXMLNode* FindDescendantNamed(const WCHAR* name, const WCHAR* nameSpace);
    // nullptr matches; otherwise "@attr == 'value'" or "@attr != 'value'".
    virtual bool MatchesSelector(const WCHAR* selector) const;
    virtual bool IsDescendantOf(const CKvXMLNode* node) const;
    virtual bool HasAncestorNamed(const WCHAR* name) const;
    virtual bool NeedsEndTag() const;
    virtual bool HasHref(bool inherit) const;
    virtual const WCHAR* GetHref(bool inherit) const;

    // Writing out. '&', '<', '>' and '"' in attribute values, and '<' in text, are written as
    // entities, so a parsed tree reads back the same; SerializedLength counts them. Pieces that do
    // not fit the room left are dropped; the text is always terminated (room counts the terminator
    // too).
    virtual WCHAR* Serialize(WCHAR* buffer, INT* room, INT mode);
    virtual WCHAR* WriteText(WCHAR* buffer, INT* room);
    virtual INT SerializedLength(INT mode);

    // The node's character data as a range of the source text (used without an own copy).
    void SetTextRange(const WCHAR* begin, const WCHAR* end);
    bool IsTextNode() const;

private:
    bool WritesTags(INT mode) const;
    std::u16string_view OwnText() const;
    CKvXMLNode* FindStep(std::u16string_view path, bool create);
    // Visits the descendants of root depth-first, children in order, without recursion; the
    // first node for which visit answers true, or nullptr.
    template <typename Visit> static CKvXMLNode* WalkDescendants(CKvXMLNode* root, Visit visit)
    {
        std::vector<CKvXMLNode*> resume; // next siblings of the nodes whose subtree is open
        CKvXMLNode* node = root->m_firstChild;
        while (node) {
            if (visit(node))
                return node;
            if (node->m_firstChild) {
                if (node->m_nextSibling)
                    resume.push_back(node->m_nextSibling);
                node = node->m_firstChild;
            } else if (node->m_nextSibling) {
                node = node->m_nextSibling;
            } else if (!resume.empty()) {
                node = resume.back();
                resume.pop_back();
            } else {
                node = nullptr;
            }
        }
        return nullptr;
    }

    const WCHAR* m_textBegin = nullptr;
    const WCHAR* m_textEnd = nullptr;
    const WCHAR* m_name = nullptr;
    KvWideText m_namespace;
    KvWideText m_text;
    CKvXMLNode* m_parent = nullptr;
    CKvXMLNode* m_firstChild = nullptr;
    CKvXMLNode* m_lastChild = nullptr;
    CKvXMLNode* m_childCursor = nullptr;
    CKvXMLNode* m_prevSibling = nullptr;
    CKvXMLNode* m_nextSibling = nullptr;
    std::unique_ptr<CKvMapStringToString> m_attributes;
};

// The names of all nodes, interned once and kept for the whole run.
class CKvXMLNameTable {
public:
    static constexpr INT kBuckets = 500;
    // The interned form of name (a backslash before every ':'); nullptr for nullptr.
    static const WCHAR* Intern(const WCHAR* name);
};
