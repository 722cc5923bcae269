/*
 * Holds an XML tree whose nodes own their children, and searches, edits and writes it out. Nodes
 * are tied by parent, sibling and first and last child pointers; adding a child sets the sibling
 * links but not the child's parent, which comes from the constructor or SetParent. Names are
 * interned in one table shared by the nodes, attributes sit in a map made on demand, and text is
 * either an owned copy or a borrowed range. For output, SerializedLength gives the size that
 * Serialize then needs, plus one unit for the terminator.
 */
#include "framework/base/CKvXMLNode.h"

#include "framework/base/PathText.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextValues.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::u16string_view kTextNodeName = u"text";
constexpr std::u16string_view kTextNodeNamespace = u"kv";
// FindOrCreateNode makes at most this many siblings for one step, so a path with a huge index
// cannot exhaust memory.
constexpr INT kMaxCreatedSiblings = 10000;

// For attribute values, which are written between double quotes, so an apostrophe can stay as it
// is. An entity already in the value has its '&' escaped again.
std::u16string Escape(std::u16string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (const WCHAR unit : text) {
        switch (unit) {
        case u'&':
            result += u"&amp;";
            break;
        case u'<':
            result += u"&lt;";
            break;
        case u'>':
            result += u"&gt;";
            break;
        case u'"':
            result += u"&quot;";
            break;
        default:
            result += unit;
            break;
        }
    }
    return result;
}

// Character data: the parser hands text runs on as they are (entities included), so only '<',
// which would open a tag, is written as an entity.
std::u16string EscapeText(std::u16string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (const WCHAR unit : text) {
        if (unit == u'<')
            result += u"&lt;";
        else
            result += unit;
    }
    return result;
}

int HexDigit(WCHAR unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

// One step of a path: the text up to its first ':' not preceded by '\', the index after it, and
// what follows the next '/'.
struct PathStep {
    std::u16string_view name;
    INT index = 0;
    bool hasRest = false;
    std::u16string_view rest;
};

// "item:2/b:0" gives name item, index 2 and rest b:0. In "kv\:text:1" the first colon is escaped,
// so the name is kv\:text and the index 1. A missing or non-numeric index counts as 0.
PathStep ParseStep(std::u16string_view path)
{
    PathStep step;
    std::size_t colon = path.npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == u':' && (i == 0 || path[i - 1] != u'\\')) {
            colon = i;
            break;
        }
    }
    if (colon == path.npos) {
        step.name = path; // all name: a '/' does not end it
    } else {
        step.name = path.substr(0, colon);
        std::u16string_view after = path.substr(colon + 1);
        const std::size_t slash = after.find(u'/');
        const std::u16string_view digits = after.substr(0, slash);
        long long index = 0;
        for (const WCHAR unit : digits) {
            if (unit < u'0' || unit > u'9')
                break;
            index = index * 10 + (unit - u'0');
            // Clamped inside the loop, so a long run of digits cannot overflow the wider type
            // either.
            if (index > INT_MAX)
                index = INT_MAX;
        }
        step.index = static_cast<INT>(index);
        if (slash != after.npos) {
            step.hasRest = true;
            step.rest = after.substr(slash + 1);
        }
    }
    // GetPath puts a '/' before each step; the one at the front of the path is dropped here.
    if (!step.name.empty() && step.name[0] == u'/')
        step.name.remove_prefix(1);
    return step;
}

} // namespace

// Maps a plain name to one escaped text that the nodes then hold by pointer, so equal names share
// it. A null name, or a failure to store the text, gives nullptr and so a nameless node.
const WCHAR* CKvXMLNameTable::Intern(const WCHAR* name)
{
    static CKvMapStringToString table(kBuckets);
    if (!name)
        return nullptr;
    if (const WCHAR* interned = table.GetText(name))
        return interned;
    WCHAR* escaped = EscapeColons(name);
    if (!escaped || table.SetAt(name, escaped) == CKvMapStringToPtr::kOutOfMemory) {
        KvFree(escaped);
        return nullptr;
    }
    return escaped;
}

// The node knows its parent at once but is not yet in the parent's child list; AppendChild or
// InsertChild does that.
CKvXMLNode::CKvXMLNode(CKvXMLNode* parent, const WCHAR* nameSpace, const WCHAR* name)
    : m_parent(parent)
{
    SetName(name);
    if (nameSpace)
        SetNamespace(nameSpace);
}

// A node deleted on its own must first go through RemoveChild, or the parent's list keeps a dead
// pointer.
CKvXMLNode::~CKvXMLNode()
{
    DeleteChildren();
}

void CKvXMLNode::SetName(const WCHAR* name)
{
    m_name = CKvXMLNameTable::Intern(name);
}

const WCHAR* CKvXMLNode::GetName() const
{
    return m_name;
}

// Appends to the text already in buffer, so buffer must hold a terminated text on entry. Steps run
// from the root down to this node; the second item under skin gives "/skin:0/item:1".
WCHAR* CKvXMLNode::GetPath(WCHAR* buffer, INT size)
{
    if (!buffer || size <= 0)
        return buffer;
    std::vector<const CKvXMLNode*> chain;
    for (const CKvXMLNode* node = this; node; node = node->m_parent)
        chain.push_back(node);
    std::u16string path(WideView(buffer).substr(0, static_cast<std::size_t>(size) - 1));
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        const CKvXMLNode* current = *node;
        INT index = 0;
        for (const CKvXMLNode* sibling = current->m_prevSibling; sibling;
             sibling = sibling->m_prevSibling) {
            // The index counts earlier siblings of the same name and namespace alone, as FindNode
            // counts them when it resolves the step.
            if (sibling->IsNamed(current->m_name, current->m_namespace.get()))
                ++index;
        }
        path += u'/';
        if (current->m_namespace) {
            path += current->m_namespace.get();
            // The escaped colon keeps ParseStep from taking the namespace separator for the start
            // of the index.
            path += u"\\:";
        }
        path += WideView(current->m_name);
        path += u':';
        const std::string digits = std::to_string(index);
        path.append(digits.begin(), digits.end());
    }
    CopyWideBounded(buffer, path.c_str(), size);
    return buffer;
}

// Resolves one step per round, starting with the children of this node. A lookup splits a
// namespace off the step; a creating search compares the whole step with the name and ignores
// namespaces.
CKvXMLNode* CKvXMLNode::FindStep(std::u16string_view path, bool create)
{
    CKvXMLNode* node = this;
    for (;;) {
        const PathStep step = ParseStep(path);
        std::u16string name(step.name);
        std::u16string nameSpace;
        bool hasNamespace = false;
        if (!create) {
            const std::size_t split = step.name.rfind(u"\\:");
            if (split != step.name.npos) {
                nameSpace = step.name.substr(0, split);
                name = step.name.substr(split + 2);
                hasNamespace = true;
            }
        }
        CKvXMLNode* found = nullptr;
        INT seen = 0;
        for (CKvXMLNode* child = node->m_firstChild; child; child = child->m_nextSibling) {
            const bool matches = create
                ? WideView(child->m_name) == name
                : child->IsNamed(name.c_str(), hasNamespace ? nameSpace.c_str() : nullptr);
            // seen grows on matches only, so index 2 is the third matching child.
            if (matches && seen++ == step.index) {
                found = child;
                break;
            }
        }
        if (!found && create) {
            // Nodes made for earlier steps stay in the tree when this step is refused.
            if (step.index - seen >= kMaxCreatedSiblings)
                return nullptr;
            // The step holds the interned (escaped) form; the name to intern is the plain one.
            std::u16string plain;
            for (std::size_t i = 0; i < name.size(); ++i) {
                if (name[i] == u'\\' && i + 1 < name.size() && name[i + 1] == u':')
                    continue;
                plain += name[i];
            }
            // Fills the gap up to the index: with one item present, "item:2" adds two, and the
            // last one is the result.
            for (; seen <= step.index; ++seen) {
                found = new CKvXMLNode(node, nullptr, plain.c_str());
                node->AppendChild(found);
            }
        }
        if (!found)
            return nullptr;
        if (!step.hasRest || step.rest.empty())
            return found;
        node = found;
        path = step.rest;
    }
}

CKvXMLNode* CKvXMLNode::FindNode(const WCHAR* path)
{
    return path ? FindStep(path, false) : nullptr;
}

CKvXMLNode* CKvXMLNode::FindOrCreateNode(const WCHAR* path)
{
    return path ? FindStep(path, true) : nullptr;
}

// A negative count takes the whole text, otherwise at most count units. The text must be
// terminated even with a count, since its length is measured first. A null text drops the copy,
// and the borrowed range, if set, shows again.
void CKvXMLNode::SetText(const WCHAR* text, INT count)
{
    if (!text) {
        m_text.reset();
        return;
    }
    // The copy is made before the old text goes: text may lie in it.
    const std::u16string_view view(text);
    m_text.reset(
        KvDuplicateWide(count < 0 ? view : view.substr(0, static_cast<std::size_t>(count))));
}

bool CKvXMLNode::IsTextNode() const
{
    return WideView(m_name) == kTextNodeName && m_namespace
        && WideView(m_namespace.get()) == kTextNodeNamespace;
}

// An element answers with its first child's text if that child is a text node; otherwise the
// buffer comes back untouched. Without a buffer the result is the start of the text itself, and
// for a borrowed range TextEnd, not a terminator, marks where it stops.
const WCHAR* CKvXMLNode::GetText(WCHAR* buffer, INT size)
{
    if (!IsTextNode()) {
        if (m_firstChild && m_firstChild->IsTextNode())
            return m_firstChild->GetText(buffer, size);
        return buffer;
    }
    if (!buffer)
        return TextBegin();
    if (size <= 0)
        return buffer;
    const WCHAR* begin = TextBegin();
    const WCHAR* end = TextEnd();
    const std::u16string text(begin && end && end > begin
            ? std::u16string_view(begin, static_cast<std::size_t>(end - begin))
            : std::u16string_view());
    CopyWideBounded(buffer, text.c_str(), size);
    return buffer;
}

// An owned copy hides the borrowed range; TextEnd makes the same choice so that the two form one
// range.
const WCHAR* CKvXMLNode::TextBegin() const
{
    return m_text ? m_text.get() : m_textBegin;
}

const WCHAR* CKvXMLNode::TextEnd() const
{
    return m_text ? m_text.get() + WideLength(m_text.get()) : m_textEnd;
}

// The text behind the range is borrowed and must outlive its use by this node.
void CKvXMLNode::SetTextRange(const WCHAR* begin, const WCHAR* end)
{
    m_textBegin = begin;
    m_textEnd = end;
}

bool CKvXMLNode::IsNamed(const WCHAR* name, const WCHAR* nameSpace) const
{
    if (!m_name || !name)
        return false;
    return WideView(m_name) == std::u16string_view(name) && NamespaceEquals(nameSpace);
}

bool CKvXMLNode::NamespaceEquals(const WCHAR* nameSpace) const
{
    if (!m_namespace || !m_namespace.get()[0])
        return !nameSpace || !nameSpace[0];
    return nameSpace && WideView(m_namespace.get()) == std::u16string_view(nameSpace);
}

void CKvXMLNode::SetNamespace(const WCHAR* nameSpace)
{
    m_namespace.reset(DuplicateWide(nameSpace));
}

const WCHAR* CKvXMLNode::GetNamespace() const
{
    return m_namespace.get();
}

// Climbs only past nodes where the attribute is missing or empty. With the list "left,right",
// "right" gives index 1; "center" ends the search with -1 even if the parent says "left".
bool CKvXMLNode::FindAttrInList(const WCHAR* name, const WCHAR* list, bool inherit, INT* index)
{
    for (CKvXMLNode* node = this; node; node = node->m_parent) {
        const WCHAR* value = node->GetAttribute(name, false);
        const INT position = FindListWord(value, list, u',', -1);
        if (position >= 0) {
            if (index)
                *index = position;
            return true;
        }
        if (!inherit || (value && value[0]))
            break;
    }
    if (index)
        *index = -1;
    return false;
}

void CKvXMLNode::SetParent(CKvXMLNode* parent)
{
    m_parent = parent;
}

void CKvXMLNode::SetNextSibling(CKvXMLNode* sibling)
{
    m_nextSibling = sibling;
}

void CKvXMLNode::SetPrevSibling(CKvXMLNode* sibling)
{
    m_prevSibling = sibling;
}

CKvXMLNode* CKvXMLNode::AncestorAt(INT level)
{
    CKvXMLNode* node = this;
    for (INT step = 0; node && step < level; ++step)
        node = node->m_parent;
    return level < 1 ? nullptr : node;
}

CKvXMLNode* CKvXMLNode::NextSibling() const
{
    return m_nextSibling;
}

CKvXMLNode* CKvXMLNode::PrevSibling() const
{
    return m_prevSibling;
}

CKvXMLNode* CKvXMLNode::FirstChild() const
{
    return m_firstChild;
}

CKvXMLNode* CKvXMLNode::LastChild() const
{
    return m_lastChild;
}

// The cursor lives in the node, so two loops over the same parent disturb each other. After the
// last child the result is nullptr and the cursor is back at the start, so the next call gives the
// first child again.
CKvXMLNode* CKvXMLNode::NextChild()
{
    m_childCursor = m_childCursor ? m_childCursor->m_nextSibling : m_firstChild;
    return m_childCursor;
}

// Parents come before their children. From the last node of a branch it climbs to the nearest
// ancestor with a next sibling, so the walk is not bounded by the node it began at.
CKvXMLNode* CKvXMLNode::NextInDocument()
{
    if (m_firstChild)
        return m_firstChild;
    for (CKvXMLNode* node = this; node; node = node->m_parent) {
        if (node->m_nextSibling)
            return node->m_nextSibling;
    }
    return nullptr;
}

void CKvXMLNode::ResetChildCursor()
{
    m_childCursor = nullptr;
}

INT CKvXMLNode::ChildCount() const
{
    INT count = 0;
    for (const CKvXMLNode* child = m_firstChild; child; child = child->m_nextSibling)
        ++count;
    return count;
}

INT CKvXMLNode::IndexOfChild(const CKvXMLNode* child) const
{
    INT index = 0;
    for (const CKvXMLNode* node = m_firstChild; node; node = node->m_nextSibling, ++index) {
        if (node == child)
            return index;
    }
    return -1;
}

CKvXMLNode* CKvXMLNode::ChildAt(INT index) const
{
    if (index < 0)
        return nullptr;
    CKvXMLNode* node = m_firstChild;
    for (INT step = 0; node && step < index; ++step)
        node = node->m_nextSibling;
    return node;
}

CKvXMLNode* CKvXMLNode::FindChild(const WCHAR* name, const WCHAR* nameSpace, INT fromIndex) const
{
    for (CKvXMLNode* child = fromIndex < 0 ? m_firstChild : ChildAt(fromIndex); child;
         child = child->m_nextSibling) {
        if (child->IsNamed(name, nameSpace))
            return child;
    }
    return nullptr;
}

// The callback returns false so that the walk goes on through the whole subtree. A node without
// children counts as one leaf itself.
INT CKvXMLNode::LeafCount() const
{
    INT leaves = 0;
    WalkDescendants(const_cast<CKvXMLNode*>(this), [&leaves](CKvXMLNode* node) {
        if (!node->m_firstChild)
            ++leaves;
        return false;
    });
    return leaves == 0 ? 1 : leaves;
}

CKvXMLNode* CKvXMLNode::Root()
{
    CKvXMLNode* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return node;
}

// Takes ownership of the child, since DeleteChildren will delete it. The child must not be in
// another list: its links are overwritten while its old neighbours would still point to it. Its
// parent pointer is left as it is.
INT CKvXMLNode::AppendChild(CKvXMLNode* child)
{
    if (!child)
        return 0;
    child->m_prevSibling = m_lastChild;
    child->m_nextSibling = nullptr;
    if (m_lastChild)
        m_lastChild->m_nextSibling = child;
    else
        m_firstChild = child;
    m_lastChild = child;
    return 0;
}

INT CKvXMLNode::InsertChild(CKvXMLNode* child, INT index)
{
    if (!child)
        return 0;
    // With children a and b, index 1 gives after = a and before = b; index 2 gives after = b and
    // no before, so the child becomes the last. Beyond that the child is appended.
    CKvXMLNode* after = index <= 0 ? nullptr : ChildAt(index - 1);
    if (index > 0 && !after)
        return AppendChild(child);
    CKvXMLNode* before = after ? after->m_nextSibling : m_firstChild;
    child->m_prevSibling = after;
    child->m_nextSibling = before;
    if (after)
        after->m_nextSibling = child;
    else
        m_firstChild = child;
    if (before)
        before->m_prevSibling = child;
    else
        m_lastChild = child;
    return 0;
}

// Finds the real holder by searching the child lists and not by the child's parent pointer, which
// is left unchanged. Returns 0 when unlinked and 1 when not found. Nothing is deleted: the child
// with its subtree passes to the caller.
INT CKvXMLNode::RemoveChild(CKvXMLNode* child, bool deep)
{
    if (!child)
        return 1;
    auto holdsChild = [child](CKvXMLNode* node) {
        for (const CKvXMLNode* c = node->m_firstChild; c; c = c->m_nextSibling) {
            if (c == child)
                return true;
        }
        return false;
    };
    CKvXMLNode* parent = holdsChild(this) ? this : nullptr;
    if (!parent && deep)
        parent = WalkDescendants(this, holdsChild);
    if (!parent)
        return 1;
    if (child->m_prevSibling)
        child->m_prevSibling->m_nextSibling = child->m_nextSibling;
    else
        parent->m_firstChild = child->m_nextSibling;
    if (child->m_nextSibling)
        child->m_nextSibling->m_prevSibling = child->m_prevSibling;
    else
        parent->m_lastChild = child->m_prevSibling;
    // Must run before the child's links are cleared. When the first child is removed the cursor
    // becomes null, and NextChild then gives the new first child.
    if (parent->m_childCursor == child)
        parent->m_childCursor = child->m_prevSibling; // NextChild goes on with the node after it
    child->m_prevSibling = nullptr;
    child->m_nextSibling = nullptr;
    return 0;
}

void CKvXMLNode::DeleteChildren()
{
    // Without recursion, so that a deep tree cannot exhaust the stack.
    std::vector<CKvXMLNode*> pending;
    for (CKvXMLNode* child = m_firstChild; child; child = child->m_nextSibling)
        pending.push_back(child);
    m_firstChild = m_lastChild = m_childCursor = nullptr;
    while (!pending.empty()) {
        CKvXMLNode* node = pending.back();
        pending.pop_back();
        // The children are queued and the lists emptied before the delete, so the destructor's own
        // DeleteChildren finds nothing and does not recurse.
        for (CKvXMLNode* child = node->m_firstChild; child; child = child->m_nextSibling)
            pending.push_back(child);
        node->m_firstChild = node->m_lastChild = node->m_childCursor = nullptr;
        delete node;
    }
}

void CKvXMLNode::MergeAttributes(const CKvMapStringToString* map)
{
    if (!map)
        return;
    if (!m_attributes)
        m_attributes = std::make_unique<CKvMapStringToString>(kMergeBuckets);
    m_attributes->CopyFrom(map, true, false);
}

// Takes ownership of the map, which must come from new; nullptr drops the attributes.
void CKvXMLNode::SetAttributeMap(CKvMapStringToString* map)
{
    if (map != m_attributes.get()) // handing the node its own map must not free it
        m_attributes.reset(map);
}

void CKvXMLNode::SetAttribute(const WCHAR* name, const WCHAR* value)
{
    if (!m_attributes) {
        if (!value)
            return;
        m_attributes = std::make_unique<CKvMapStringToString>(kAttributeBuckets);
    }
    SetMapString(m_attributes.get(), name, value);
}

void CKvXMLNode::SetIntAttribute(const WCHAR* name, INT value)
{
    const std::string digits = std::to_string(value);
    SetAttribute(name, std::u16string(digits.begin(), digits.end()).c_str());
}

CKvMapStringToString* CKvXMLNode::GetAttributeMap() const
{
    return m_attributes.get();
}

// With inherit, the nearest node that has the attribute wins, and an empty value counts as having
// it, unlike in GetHref. The pointer is the map's own text, not a copy.
const WCHAR* CKvXMLNode::GetAttribute(const WCHAR* name, bool inherit) const
{
    for (const CKvXMLNode* node = this; node; node = inherit ? node->m_parent : nullptr) {
        if (node->m_attributes) {
            void* value = nullptr;
            if (node->m_attributes->Lookup(name, &value) && value)
                return static_cast<const WCHAR*>(value);
        }
    }
    return nullptr;
}

WCHAR* CKvXMLNode::GetAttributeCopy(const WCHAR* name, bool inherit) const
{
    return DuplicateWide(GetAttribute(name, inherit));
}

bool CKvXMLNode::GetBoolAttribute(const WCHAR* name, bool defaultValue, bool inherit) const
{
    const WCHAR* value = GetAttribute(name, inherit);
    return value ? IsYesWord(value) : defaultValue;
}

INT CKvXMLNode::GetIntAttribute(const WCHAR* name, INT defaultValue, bool inherit) const
{
    const WCHAR* value = GetAttribute(name, inherit);
    return value ? WideToInt(value) : defaultValue;
}

// "#FF8000" gives 255, 128 and 0. Fields take up to two digits greedily, so "#F80" gives F8 and 0,
// finds no third field and fails. The outputs are written after the last field is read, so a
// failure leaves them alone.
bool CKvXMLNode::GetColorAttribute(
    const WCHAR* name, INT* red, INT* green, INT* blue, bool inherit) const
{
    const WCHAR* value = GetAttribute(name, inherit);
    if (!value || value[0] != u'#')
        return false;
    INT fields[3];
    const WCHAR* at = value + 1;
    for (INT& field : fields) {
        int digits = 0;
        field = 0;
        for (; digits < 2 && HexDigit(*at) >= 0; ++digits, ++at)
            field = field * 16 + HexDigit(*at);
        if (digits == 0)
            return false;
    }
    if (red)
        *red = fields[0];
    if (green)
        *green = fields[1];
    if (blue)
        *blue = fields[2];
    return true;
}

CKvXMLNode* CKvXMLNode::FindDescendant(const WCHAR* selector, const WCHAR* name, INT)
{
    return WalkDescendants(this, [selector, name](CKvXMLNode* node) {
        const bool named = !name || WideView(node->m_name) == std::u16string_view(name);
        return named && node->MatchesSelector(selector);
    });
}

CKvXMLNode* CKvXMLNode::FindDescendantNamed(const WCHAR* name, const WCHAR*)
{
    if (!name)
        return nullptr;
    return WalkDescendants(this,
        [name](CKvXMLNode* node) { return WideView(node->m_name) == std::u16string_view(name); });
}

// Takes the form @id == 'ok': attribute, one space, a two-unit operator, one space, a quoted
// value. Here the attribute is id and the wanted value ok. A null selector matches; any other form
// does not.
bool CKvXMLNode::MatchesSelector(const WCHAR* selector) const
{
    if (!selector)
        return true;
    const std::u16string_view text(selector);
    if (text.empty() || text[0] != u'@')
        return false;
    const std::size_t space = text.find(u' ');
    if (space == text.npos || text.size() < space + 5)
        return false;
    const std::u16string attribute(text.substr(1, space - 1));
    const std::u16string_view op = text.substr(space + 1, 2);
    std::u16string_view quoted = text.substr(space + 3);
    if (quoted.size() < 3 || quoted[0] != u' ' || quoted[1] != u'\'')
        return false;
    quoted.remove_prefix(2);
    const std::size_t close = quoted.find(u'\'');
    const std::u16string_view wanted = quoted.substr(0, close);
    const WCHAR* value = GetAttribute(attribute.c_str(), false);
    // A missing or empty attribute fails both operators, "!=" included.
    if (!value || !value[0])
        return false;
    if (op == u"==")
        return wanted == value;
    if (op == u"!=")
        return wanted != value;
    return false;
}

bool CKvXMLNode::IsDescendantOf(const CKvXMLNode* node) const
{
    for (const CKvXMLNode* parent = m_parent; parent; parent = parent->m_parent) {
        if (parent == node)
            return true;
    }
    return false;
}

bool CKvXMLNode::HasAncestorNamed(const WCHAR* name) const
{
    for (const CKvXMLNode* parent = m_parent; parent && name; parent = parent->m_parent) {
        if (WideView(parent->m_name) == std::u16string_view(name) && parent->m_name)
            return true;
    }
    return false;
}

bool CKvXMLNode::NeedsEndTag() const
{
    return WideView(m_name) != u"img";
}

// An empty href counts as missing, so with inherit the search goes on to the parent.
const WCHAR* CKvXMLNode::GetHref(bool inherit) const
{
    for (const CKvXMLNode* node = this; node; node = inherit ? node->m_parent : nullptr) {
        const WCHAR* href = node->GetAttribute(u"href", false);
        if (href && href[0])
            return href;
    }
    return nullptr;
}

bool CKvXMLNode::HasHref(bool inherit) const
{
    for (const CKvXMLNode* node = this; node; node = node->m_parent) {
        const WCHAR* href = node->GetHref(inherit);
        if (href && href[0])
            return true;
    }
    return false;
}

namespace {

// Writes piece when it fits before the terminator; false when it was dropped.
bool Put(WCHAR*& at, INT* room, std::u16string_view piece)
{
    // room includes the terminator: with 4 left, 3 units fit and 4 are dropped whole.
    if (static_cast<long long>(piece.size()) >= *room)
        return false;
    std::memcpy(at, piece.data(), piece.size() * sizeof(WCHAR));
    at += piece.size();
    *room -= static_cast<INT>(piece.size());
    *at = 0;
    return true;
}

std::u16string_view RangeOf(const WCHAR* begin, const WCHAR* end)
{
    if (!begin)
        return {};
    // Without a usable end the text is taken up to its terminator; equal pointers give an empty
    // range.
    if (!end || end < begin)
        return std::u16string_view(begin);
    return std::u16string_view(begin, static_cast<std::size_t>(end - begin));
}

bool EscapesIn(INT mode)
{
    return mode == CKvXMLNode::kWithTags || mode == CKvXMLNode::kContentOnly;
}

} // namespace

// Writes the text raw, without entities, and returns the place of the terminator so that more can
// be appended. A text that does not fit is dropped whole, and then not even a terminator is
// written.
WCHAR* CKvXMLNode::WriteText(WCHAR* buffer, INT* room)
{
    if (!buffer || !room || *room <= 0)
        return buffer;
    WCHAR* at = buffer;
    Put(at, room, RangeOf(TextBegin(), TextEnd()));
    return at;
}

namespace {

// One node on the way through a subtree being written out.
struct SerializeFrame {
    CKvXMLNode* node;
    INT mode;
    bool entered;
    // Set when the start tag was written; without it no end tag follows.
    bool started;
    CKvXMLNode* nextChild;
};

// Content-only mode drops the tags of the top node alone; its children are written with theirs.
INT ChildModeOf(INT mode)
{
    return EscapesIn(mode) ? CKvXMLNode::kWithTags : mode;
}

std::u16string AttributeText(const WCHAR* key, const WCHAR* value)
{
    return u" " + std::u16string(key) + u"=\"" + Escape(value) + u"\"";
}

} // namespace

bool CKvXMLNode::WritesTags(INT mode) const
{
    return mode == kWithTags && !IsTextNode() && m_name;
}

std::u16string_view CKvXMLNode::OwnText() const
{
    return RangeOf(TextBegin(), TextEnd());
}

// Without recursion, so that a deep tree cannot exhaust the stack.
WCHAR* CKvXMLNode::Serialize(WCHAR* buffer, INT* room, INT mode)
{
    if (!buffer || !room || *room <= 0)
        return buffer;
    WCHAR* at = buffer;
    *at = 0;
    // A frame stays on the stack until its children are written, so the end tag lands after them.
    std::vector<SerializeFrame> frames {{this, mode, false, false, nullptr}};
    while (!frames.empty()) {
        SerializeFrame& frame = frames.back();
        CKvXMLNode* node = frame.node;
        const std::u16string_view name = WideView(node->m_name);
        if (!frame.entered) {
            frame.entered = true;
            // Two units for the brackets and, by the strict comparison, one for the terminator: a
            // tag "b" needs 4 free units. When it does not fit, the children are still visited.
            if (node->WritesTags(frame.mode) && static_cast<long long>(name.size()) + 2 < *room) {
                Put(at, room, u"<");
                Put(at, room, name);
                if (node->m_attributes) {
                    // The map holds the enumeration state, so no other walk over the same map may
                    // be under way.
                    node->m_attributes->Reset();
                    while (node->m_attributes->HasMoreElements()) {
                        const WCHAR* key = nullptr;
                        void* value = nullptr;
                        node->m_attributes->NextElement(&key, &value);
                        if (!key || !value)
                            continue;
                        const std::u16string piece
                            = AttributeText(key, static_cast<const WCHAR*>(value));
                        if (static_cast<long long>(piece.size()) + 1 < *room) // keeps room for '>'
                            Put(at, room, piece);
                    }
                }
                Put(at, room, u">");
                frame.started = true;
            }
            // Only a leaf writes its own text; in a node with children the text comes from them.
            if (!node->m_firstChild) {
                const std::u16string_view text = node->OwnText();
                Put(at, room, EscapesIn(frame.mode) ? std::u16string_view(EscapeText(text)) : text);
            }
            frame.nextChild = node->m_firstChild;
        }
        if (CKvXMLNode* child = frame.nextChild) {
            frame.nextChild = child->m_nextSibling;
            const INT childMode = ChildModeOf(frame.mode);
            frames.push_back({child, childMode, false, false, nullptr}); // frame is invalid now
            continue;
        }
        // The end tag is written whole or not at all, so a short buffer can end without it.
        if (frame.started && static_cast<long long>(name.size()) + 3 < *room) {
            Put(at, room, u"</");
            Put(at, room, name);
            Put(at, room, u">");
        }
        frames.pop_back();
    }
    return at;
}

// Measures what Serialize writes into a large enough buffer, without the terminator. An element b
// around the text "hi" counts 7 for its two tags and 2 for the text, so room must be 10.
INT CKvXMLNode::SerializedLength(INT mode)
{
    long long length = 0;
    std::vector<std::pair<CKvXMLNode*, INT>> pending {{this, mode}};
    while (!pending.empty()) {
        const auto [node, nodeMode] = pending.back();
        pending.pop_back();
        if (node->WritesTags(nodeMode)) {
            const long long name = static_cast<long long>(WideLength(node->m_name));
            length += name + 2 + name + 3;
            if (node->m_attributes) {
                node->m_attributes->Reset();
                while (node->m_attributes->HasMoreElements()) {
                    const WCHAR* key = nullptr;
                    void* value = nullptr;
                    node->m_attributes->NextElement(&key, &value);
                    if (key && value)
                        length += static_cast<long long>(
                            AttributeText(key, static_cast<const WCHAR*>(value)).size());
                }
            }
        }
        if (!node->m_firstChild) {
            const std::u16string_view text = node->OwnText();
            length += static_cast<long long>(
                EscapesIn(nodeMode) ? EscapeText(text).size() : text.size());
        }
        for (CKvXMLNode* child = node->m_firstChild; child; child = child->m_nextSibling)
            pending.emplace_back(child, ChildModeOf(nodeMode));
    }
    // Summed in a wider type and capped, so that a huge tree gives INT_MAX and not a negative
    // length.
    return length > INT_MAX ? INT_MAX : static_cast<INT>(length);
}
