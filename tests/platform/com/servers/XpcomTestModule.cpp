// A small extension module built against the component glue: one component, a module destructor
// and a "can unload" answer that follows the live objects.

#include "tests/platform/com/servers/XpcomTestIds.h"

#include "platform/base/RefCounted.h"

#include <atomic>

namespace {

// Builds an extension module with one component and counts live components and module
// destructions. NSGetModule hands the component table and two callbacks to NS_NewGenericModule;
// components are then made by ConstructTestComponent. Both counters belong to the whole library:
// the first rises and falls with the components and decides CanUnload, the second only rises and
// is read through a component.
std::atomic<int> g_liveObjects {0};
std::atomic<int> g_destructions {0};

class TestComponent final : public RefCounted<PRUint32, 0, TestComponent, ITestComponent> {
public:
    TestComponent() { ++g_liveObjects; }
    nsresult QueryInterface(REFNSIID iid, void** result) override
    {
        if (!result)
            return NS_ERROR_NULL_POINTER;
        if (iid.Equals(kSupportsIID) || iid.Equals(kTestComponentIID)) {
            *result = static_cast<ITestComponent*>(this);
            AddRef();
            return NS_OK;
        }
        *result = nullptr;
        return NS_ERROR_NO_INTERFACE;
    }
    nsresult Add(int a, int b, int* sum) override
    {
        if (!sum)
            return NS_ERROR_NULL_POINTER;
        *sum = a + b;
        return NS_OK;
    }
    int ModuleDestructions() override { return g_destructions.load(); }

private:
    friend RefCounted;
    ~TestComponent() { --g_liveObjects; }
};

nsresult ConstructTestComponent(nsISupports* outer, REFNSIID iid, void** result)
{
    if (outer)
        return NS_ERROR_NO_AGGREGATION;
    auto* component = new TestComponent;
    // The count starts at 0, so a reference is held during the query. Without it the Release below
    // would take the caller's only reference. After a refused query that Release deletes the
    // component.
    component->AddRef();
    const nsresult answer = component->QueryInterface(iid, result);
    component->Release();
    return answer;
}

const nsModuleComponentInfo kComponents[] = {
    {"Test component", kTestComponentCID, "@pandrik/test-component;1", &ConstructTestComponent},
};

void DestroyModule(nsIModule*)
{
    ++g_destructions;
}

bool CanUnload()
{
    return g_liveObjects.load() == 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) nsresult NSGetModule(
    nsIComponentManager*, nsIFile*, nsIModule** result)
{
    // The 1 is the number of entries in kComponents and has to change with it.
    const nsModuleInfo info {"Test module", kComponents, 1, &DestroyModule, &CanUnload};
    return NS_NewGenericModule(info, result);
}
