#pragma once
// What the test extension module and its tests share.

#include "platform/xpcom/Xpcom.h"

inline constexpr nsCID kTestComponentCID {
    0x3FA6F620, 0x0DF8, 0x48D8, {0xA9, 0xE4, 0xD1, 0xCD, 0x75, 0x4E, 0x84, 0x62}};
inline constexpr nsIID kTestComponentIID {
    0x3FA6F620, 0x0DF8, 0x48D8, {0xA9, 0xE4, 0xD1, 0xCD, 0x75, 0x4E, 0x84, 0x63}};

class ITestComponent : public nsISupports {
public:
    virtual nsresult Add(int a, int b, int* sum) = 0;
    // How often the library's module objects were destroyed so far.
    virtual int ModuleDestructions() = 0;

protected:
    ~ITestComponent() = default;
};
