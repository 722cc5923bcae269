#pragma once
// The media layer over the engine's open dictionary sets: the picture and sound containers of
// every installed set, attached to the skin loader by the names "mbx" and "wbx" URLs use
// (mbx://en-de-sample/1 names the picture container "en-de-sample.mbx", wbx://en-de-sample/1 the
// sound container "en-de-sample.wbx": the container's whole name, without folder and extension).
//
// The application installs a set after it opens it and uninstalls it before the loader goes
// away; installing a set again attaches what it holds now. While any set is installed the media
// layer is the engine's media observer: a container of an installed set that closes for good
// (its last reference dropped, however the engine drops it) is detached from the loader first,
// and a set that closes without being uninstalled is forgotten as if it had been, so the loader
// never keeps a closed container. One object serves every installed set; it is the installed
// CKvMediaSet while any set is installed. When reads find containers lost, only containers that
// belong to an installed set are reopened, and only through the engine's own media calls: a
// container of the set whose file no longer answers is detached and closed, then opened again; a
// container a slot names but could not open when the set opened is opened now and stored in the
// slot.

#include "framework/base/CKvMediaSet.h"

#include <string>
#include <vector>

class CKvDirMBXLoader;
struct LdContainer;

class CKvDictMediaSet final : public CKvMediaSet {
public:
    // Attaches every open picture container of the open set `setIndex` to the loader
    // (AttachContainer) and every open sound container (AttachSoundContainer), and installs the
    // media layer. A set installed before is first detached from its loader. False when no set of
    // that index is open. The loader must outlive the installation.
    static bool Install(int setIndex, CKvDirMBXLoader& loader);
    // Detaches every container of the set from its loader and forgets the set; the media layer
    // uninstalls itself with the last set. Nothing happens for a set not installed (or closed
    // since: closing forgets it).
    static void Uninstall(int setIndex);
    // The text handed to the loader's MediaReopened (the document's text; empty by default).
    static void SetReopenedText(std::u16string text);

    void ReopenContainers(
        const std::vector<std::u16string>& names, CKvDirMBXLoader& loader) override;
    std::u16string ReopenedText() const override;

    // Forgets every installation without touching loaders or sets (the test reset, after the
    // engine's state was thrown away).
    static void ResetForTests();

private:
    // A container of the set closed because its file was lost, whose reopening failed so far:
    // the slots that held it and the references held by no slot.
    struct Lost {
        std::string name; // engine text, as the media table keeps it
        char kind;
        std::vector<int> slots; // indexes into DictionarySet::slots
        int otherReferences;
    };
    struct Installed {
        int setIndex;
        CKvDirMBXLoader* loader; // borrowed
        std::vector<LdContainer*> attached; // borrowed from the set's media table
        std::vector<Lost> lost;
    };

    CKvDictMediaSet() = default;
    static CKvDictMediaSet& Instance();
    // The installation of that set; m_installed.end() when it is not installed.
    std::vector<Installed>::iterator Find(int setIndex);

    // The engine's media observer: detaches a container of an installed set that is about to
    // close, and forgets a set that is about to close (media index 0).
    static void MediaClosing(int setIndex, int mediaIndex);
    static void Forget(std::vector<Installed>::iterator installed);

    static void AttachAll(Installed& installed);
    static void DetachAll(Installed& installed);
    static void Attach(
        Installed& installed, const std::string& name, char kind, LdContainer* container);
    // Reopens the container of that name and kind if it belongs to the set and attaches it; a
    // container of the set whose file still answers is only attached again.
    static void Reopen(Installed& installed, const std::u16string& name, char kind);

    std::vector<Installed> m_installed;
    std::u16string m_reopenedText;
};
