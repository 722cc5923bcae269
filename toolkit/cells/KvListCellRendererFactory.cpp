/*
 * Makes list renderers by name and plugs itself into the toolkit services as maker and deleter for
 * the UI defaults. MakeForDefaults records what it makes, and DeleteForDefaults uses that record
 * to decide between deleting a renderer itself and passing it to the deleter that was installed
 * before.
 */
#include "toolkit/cells/KvListCellRendererFactory.h"

#include "framework/base/TextValues.h"
#include "framework/graphics/KvToolkitServices.h"
#include "toolkit/cells/CKvBasicListCellRenderer.h"

#include <algorithm>
#include <vector>

namespace {

// Only word 0 is made here; "CSSListCellRenderer" is word 1 and goes on to the registry like an
// unlisted name.
constexpr char16_t kKnownRenderers[] = u"BasicListCellRenderer,CSSListCellRenderer";
constexpr INT kBasicRenderer = 0;

// The renderers made for the UI defaults, told apart from the tree renderers they also delete.
std::vector<CKvListCellRenderer*>& MadeForDefaults()
{
    static std::vector<CKvListCellRenderer*> made;
    return made;
}

void (*g_nextDeleter)(void*) = nullptr;

void* MakeForDefaults(const WCHAR* name)
{
    CKvListCellRenderer* renderer
        = name ? CreateListCellRenderer(name) : new CKvBasicListCellRenderer();
    // An unknown name yields null, which is not recorded.
    if (renderer)
        MadeForDefaults().push_back(renderer);
    return renderer;
}

void DeleteForDefaults(void* renderer)
{
    std::vector<CKvListCellRenderer*>& made = MadeForDefaults();
    // The search compares addresses only. The pointer may belong to another kind of renderer, so
    // it must not be cast before it is found here.
    const auto found = std::find(made.begin(), made.end(), renderer);
    if (found == made.end()) {
        if (g_nextDeleter)
            g_nextDeleter(renderer);
        return;
    }
    // The entry goes with the object; a stale one could later match a different object placed at
    // the same address.
    made.erase(found);
    delete static_cast<CKvListCellRenderer*>(renderer);
}

} // namespace

KvCreatorRegistry<KvListCellRendererCreator>& ListCellRendererRegistry()
{
    static KvCreatorRegistry<KvListCellRendererCreator> registry;
    return registry;
}

CKvListCellRenderer* CreateListCellRenderer(const WCHAR* name)
{
    if (!name)
        return nullptr;
    if (FindListWord(name, kKnownRenderers, u',', -1) == kBasicRenderer)
        return new CKvBasicListCellRenderer();
    const KvListCellRendererCreator creator = ListCellRendererRegistry().Find(name);
    return creator ? creator() : nullptr;
}

void InstallListCellRendererService()
{
    KvToolkitServices services = GetToolkitServices();
    // Installing twice would store DeleteForDefaults as its own next deleter, and a renderer not
    // made here would then recurse without end.
    if (services.makeListCellRenderer == &MakeForDefaults)
        return;
    // The table was copied whole and goes back whole, so the other services stay as they were.
    services.makeListCellRenderer = &MakeForDefaults;
    g_nextDeleter = services.deleteCellRenderer;
    services.deleteCellRenderer = &DeleteForDefaults;
    SetToolkitServices(services);
}
