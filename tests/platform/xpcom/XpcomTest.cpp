// The component glue through a test extension module loaded as the plug-in's host loads one.

#include "platform/base/Utf.h"
#include "platform/xpcom/Xpcom.h"
#include "tests/platform/com/servers/XpcomTestIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the module's path from the folder of PDK_TEST_SERVER, keeping the slash: "/out/a.so"
// gives "/out/XpcomTestModule.dll". Without a slash, rfind yields npos, npos + 1 wraps to 0, and
// the bare file name remains.
std::u16string ModulePath()
{
    std::string path = PDK_TEST_SERVER;
    path = path.substr(0, path.rfind('/') + 1) + "XpcomTestModule.dll";
    return Utf8ToWide(path);
}

TEST(XpcomId, ParsesTheTextFormsAndRefusesOthers)
{
    nsID id {};
    EXPECT_TRUE(id.Parse("{3fa6f620-0df8-48d8-a9e4-d1cd754e8462}"));
    EXPECT_TRUE(id.Equals(kTestComponentCID));
    nsID bare {};
    EXPECT_TRUE(bare.Parse("3FA6F620-0DF8-48D8-A9E4-D1CD754E8462"));
    EXPECT_TRUE(bare.Equals(id));
    // Among these are a last group one digit short, a wrong separator and a digit that is not
    // hexadecimal. A refused text must leave the id as it was, so each pass starts from a known
    // one.
    for (const char* bad : {"", "{3fa6f620-0df8-48d8-a9e4-d1cd754e846}", "3fa6f620x0df8-48d8-a9e4-d1cd754e8462",
             "{3fa6f620-0df8-48d8-a9e4-d1cd754e846g}"}) {
        nsID kept = kTestComponentIID;
        EXPECT_FALSE(kept.Parse(bad)) << bad;
        EXPECT_TRUE(kept.Equals(kTestComponentIID));
    }
}

TEST(XpcomModule, AModuleServesItsComponentAndFreesItself)
{
    nsIModule* module = nullptr;
    ASSERT_EQ(NS_LoadModule(ModulePath().c_str(), &module), NS_OK);
    ASSERT_NE(module, nullptr);

    // Starts as a non-null value, so that the check below proves the failing call cleared it.
    void* object = reinterpret_cast<void*>(1);
    // An interface id stands where a class id belongs, so no factory is registered for it.
    EXPECT_EQ(module->GetClassObject(nullptr, kTestComponentIID, kFactoryIID, &object),
        NS_ERROR_FACTORY_NOT_REGISTERED);
    EXPECT_EQ(object, nullptr);
    nsIFactory* factory = nullptr;
    ASSERT_EQ(module->GetClassObject(nullptr, kTestComponentCID, kFactoryIID,
                  reinterpret_cast<void**>(&factory)),
        NS_OK);

    ITestComponent* component = nullptr;
    // Any non-null outer object asks for aggregation, which the factory refuses; the module merely
    // serves as one.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<nsISupports*>(module), kTestComponentIID,
                  reinterpret_cast<void**>(&component)),
        NS_ERROR_NO_AGGREGATION);
    EXPECT_EQ(component, nullptr);
    ASSERT_EQ(factory->CreateInstance(nullptr, kTestComponentIID, reinterpret_cast<void**>(&component)), NS_OK);
    // The component must go on working after its factory's reference is given up, as the calls
    // below show.
    factory->Release();
    int sum = 0;
    EXPECT_EQ(component->Add(2, 40, &sum), NS_OK);
    EXPECT_EQ(sum, 42);

    nsISupports* supports = nullptr;
    EXPECT_EQ(component->QueryInterface(kSupportsIID, reinterpret_cast<void**>(&supports)), NS_OK);
    EXPECT_EQ(supports, static_cast<nsISupports*>(component));
    // A successful QueryInterface added a reference, which is given back here; otherwise the
    // component would outlive its last Release below.
    supports->Release();
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(component->QueryInterface(kModuleIID, &other), NS_ERROR_NO_INTERFACE);
    EXPECT_EQ(other, nullptr);

    // Set to 1 first, so that the 0 must come from the call.
    PRBool canUnload = 1;
    EXPECT_EQ(module->CanUnload(nullptr, &canUnload), NS_OK);
    EXPECT_EQ(canUnload, 0); // a component is alive
    EXPECT_EQ(module->RegisterSelf(nullptr, nullptr, nullptr, nullptr), NS_OK);
    EXPECT_EQ(module->UnregisterSelf(nullptr, nullptr, nullptr), NS_OK);

    // The count is read through the component, so the component has to outlive the module's
    // release and is released last. Comparing with the earlier count keeps the check free of
    // destructions that happened before.
    const int destroyedBefore = component->ModuleDestructions();
    module->Release();
    EXPECT_EQ(component->ModuleDestructions(), destroyedBefore + 1);
    component->Release();

    // Loading works again after the release, and with no component alive the answer changes from
    // the 0 left above to 1.
    nsIModule* again = nullptr;
    ASSERT_EQ(NS_LoadModule(ModulePath().c_str(), &again), NS_OK);
    EXPECT_EQ(again->CanUnload(nullptr, &canUnload), NS_OK);
    EXPECT_EQ(canUnload, 1);
    again->Release();

    nsIModule* missing = reinterpret_cast<nsIModule*>(1);
    // Capturing has to start before the load, since the failure is also reported on stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(NS_LoadModule(u"/nonexistent/Module.dll", &missing), NS_ERROR_FAILURE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot load module"), std::string::npos);
    EXPECT_EQ(missing, nullptr);
}

} // namespace
