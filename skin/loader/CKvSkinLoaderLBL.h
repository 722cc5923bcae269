#pragma once
// The program's skin loader: the framework's event-driven XML parser whose element events go to
// the skin builder's dispatch.

#include "framework/base/CKvXMLSAXParser.h"
#include "skin/loader/CKvSkinLoaderI.h"

#include <string>
#include <string_view>

class CKvSkinLoaderLBL : public CKvSkinLoaderI, public CKvXMLSAXParser {
public:
    explicit CKvSkinLoaderLBL(CKvSkinBuilder* builder = nullptr);
    ~CKvSkinLoaderLBL() override;
    CKvSkinLoaderLBL(const CKvSkinLoaderLBL&) = delete;
    CKvSkinLoaderLBL& operator=(const CKvSkinLoaderLBL&) = delete;

    INT ParseFile(const WCHAR* path) override;
    INT ParseText(const WCHAR* text, INT encoding) override;
    INT ParseNarrowText(const char* text) override;
    void SetBuilder(CKvSkinBuilder* builder) override { m_builder = builder; }
    // 8-bit text of a known length (an included file), in the encoding; named in diagnostics.
    INT ParseBytes(std::string_view bytes, INT encoding, const std::u16string& subject);

    using CKvXMLSAXParser::ParseFile;
    void StartElement(const WCHAR* name, CKvMapStringToString** attributes) override;
    void EndElement(const WCHAR* name) override;

private:
    CKvSkinBuilder* m_builder;
};
