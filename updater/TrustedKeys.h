#pragma once
// The public keys whose Ed25519 signatures the update center accepts on the files it takes from
// its update source (the description "config.txt" and every package, each with "<name>.sig"
// beside it). A distributor replaces this list with their own key.
//
// The one entry below is the SAMPLE key of this source tree: its secret half is
// sample/updates/sample-signing.key, public, so anyone can sign with it. It signs the sample update
// folder and the test fixtures; a build that is shipped must not trust it.

namespace orbund {

inline constexpr const char* kTrustedKeysHex[] = {
    "a89f93db415226fad7582a595cb7b69f1b551b658ac63a1f0a5090c2b5176b00", // sample key
};

} // namespace orbund
