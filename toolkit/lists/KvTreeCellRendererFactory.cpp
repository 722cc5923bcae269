#include "toolkit/lists/KvTreeCellRendererFactory.h"

#include "framework/graphics/KvToolkitServices.h"
#include "toolkit/lists/CKvBasicTreeCellRenderer.h"

#include <set>

namespace {

struct DefaultMaker {
    std::set<void*> made; // tree renderers handed to the UI defaults
    void (*previousDeleter)(void*) = nullptr;
};

DefaultMaker& Maker()
{
    static DefaultMaker maker;
    return maker;
}

void* MakeDefault()
{
    CKvTreeCellRenderer* renderer = CreateTreeCellRenderer(u"BasicTreeCellRenderer");
    Maker().made.insert(renderer);
    return renderer;
}

// The UI defaults hold one list and one tree renderer behind untyped pointers and give both back
// here: a tree renderer is deleted as one, anything else goes to the list renderers' deleter.
void DeleteRenderer(void* renderer)
{
    DefaultMaker& maker = Maker();
    if (maker.made.erase(renderer) > 0) {
        delete static_cast<CKvTreeCellRenderer*>(renderer);
        return;
    }
    if (maker.previousDeleter)
        maker.previousDeleter(renderer);
}

} // namespace

CKvTreeCellRenderer* CreateTreeCellRenderer(const WCHAR* name)
{
    if (!name)
        return nullptr;
    if (std::u16string_view(name) == u"BasicTreeCellRenderer")
        return new CKvBasicTreeCellRenderer();
    const KvTreeCellRendererCreator creator = TreeCellRendererRegistry().Find(name);
    return creator ? creator() : nullptr;
}

KvCreatorRegistry<KvTreeCellRendererCreator>& TreeCellRendererRegistry()
{
    static KvCreatorRegistry<KvTreeCellRendererCreator> registry;
    return registry;
}

void RegisterDefaultTreeCellRenderer()
{
    KvToolkitServices services = GetToolkitServices();
    if (services.makeTreeCellRenderer == &MakeDefault
        && services.deleteCellRenderer == &DeleteRenderer)
        return;
    // A deleter registered after ours (the list renderers') is chained behind it again.
    if (services.deleteCellRenderer != &DeleteRenderer)
        Maker().previousDeleter = services.deleteCellRenderer;
    services.makeTreeCellRenderer = &MakeDefault;
    services.deleteCellRenderer = &DeleteRenderer;
    SetToolkitServices(services);
}
