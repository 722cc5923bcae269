#pragma once
// The FreeDict fixture's set (tests/engine/fixtures/freedict, converted into a program folder of
// its own), opened on that folder's settings before each test and closed after it (after and
// before the set-up and tear-down of `Base`).

#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"
#include "engine/search/DictContext.h"
#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace docfixtures {

template <typename Base = ::testing::Test>
class FreeDictSetTestOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        const std::string exe = std::string(PDK_FREEDICT_FIXTURE_FOLDER) + "/Pandrik";
        DocConfigCreate(31, {}, Utf8ToWide(exe));
        OptLoadSettings(m_options);
        ASSERT_TRUE(DocOpenDictionaries(m_options, nullptr, nullptr));
    }
    void TearDown() override
    {
        EXPECT_TRUE(DocCloseDictionaries(m_options));
        DocConfigFree();
        Base::TearDown();
    }

    DictContext& context() { return m_options.context; }

    DocOptions m_options;
};

using FreeDictSetTest = FreeDictSetTestOn<>;

} // namespace docfixtures
